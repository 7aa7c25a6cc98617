// What a typical user would write for the task: read the count and the
// values with an input file stream, keep them in a min-priority queue,
// combine the two smallest until one is left, and write the total with a
// CR LF line end. Used only as a yardstick by the benchmark driver.
#include <fstream>
#include <functional>
#include <queue>
#include <vector>

int main() {
    std::ifstream in("korvane.in");
    long long n = 0;
    in >> n;
    std::priority_queue<long long, std::vector<long long>, std::greater<long long>> heap;
    for (long long i = 0; i < n; ++i) {
        long long value = 0;
        in >> value;
        heap.push(value);
    }
    long long total = 0;
    while (heap.size() > 1) {
        long long first = heap.top();
        heap.pop();
        long long second = heap.top();
        heap.pop();
        total += first + second;
        heap.push(first + second);
    }
    std::ofstream out("korvane.out");
    out << total << "\r\n";
    return 0;
}
