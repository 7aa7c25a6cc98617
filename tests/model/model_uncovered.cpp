/*
 * Forwards every call unchanged to the header-only model in token_model.h. UncoveredReader owns
 * one heap-allocated ModelReader, built from the fills it is given, and passes each read, skip and
 * exhaustion query through to it.
 */
#include "tests/model/model_uncovered.h"

namespace korvane::fuzz {

model::TokenOutcome UncoveredParse(std::string_view token, int bitWidth) { return model::ModelParse(token, bitWidth); }

model::ModelInput UncoveredReadInput(const std::vector<std::string>& fills) { return model::ModelReadInput(fills); }

int64_t UncoveredTotal(const std::vector<int64_t>& values) { return model::ModelTotal(values); }

UncoveredReader::UncoveredReader(const std::vector<std::string>& fills)
    : reader_(std::make_unique<model::ModelReader>(fills)) {}

UncoveredReader::~UncoveredReader() = default;

model::TokenOutcome UncoveredReader::ReadToken(int bitWidth) { return reader_->ReadToken(bitWidth); }

void UncoveredReader::SkipRestOfLine() { reader_->SkipRestOfLine(); }

bool UncoveredReader::Exhausted() const { return reader_->Exhausted(); }

}  // namespace korvane::fuzz
