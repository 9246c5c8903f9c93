// Parsing a 10,000-row, 10-column data table, beside the floors of only
// cutting the same text into lines and cells, and of keeping the cells as
// rows of std::string_view.
#include <benchmark/benchmark.h>

#include <string>
#include <string_view>
#include <vector>

#include "app/DataTable.h"

namespace {

const std::string& TableText() {
    static const std::string text = [] {
        std::string t = "id\tname\tlevel\tspeed\topen\ttags\tpos\tcolor\tgrid\tnote\r\n";
        t += "type\tString\tInt\tFloat\tBool\tStringArray\tVector2\tColor\tIntArray[,]\tString\r\n";
        t += "default\t\t1\t0.5\tfalse\r\n";
        for (int i = 0; i < 10000; ++i) {
            std::string n = std::to_string(i);
            t += "row" + n + "\tname" + n + "\t" + std::to_string(i % 100) + "\t" + std::to_string(i % 7) + ".25\t" +
                 (i % 2 ? "true" : "false") + "\tred|green|blue\t" + n + ",2\t1,0.5,0,1\t1,2|3,4\t\"quoted\ttext\"\r\n";
        }
        return t;
    }();
    return text;
}

// Parsing only: the table is freed outside the timed part.
void BM_DataTableAnalysis(benchmark::State& state) {
    const std::string& text = TableText();
    for (auto _ : state) {
        auto table = DataTable::Analysis(text);
        benchmark::DoNotOptimize(table.get());
        state.PauseTiming();
        table.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_DataTableAnalysis)->Unit(benchmark::kMillisecond);

// Parsing and freeing the table, as a load followed by a cache clean costs.
void BM_DataTableAnalysisAndFree(benchmark::State& state) {
    const std::string& text = TableText();
    for (auto _ : state) {
        auto table = DataTable::Analysis(text);
        benchmark::DoNotOptimize(table.get());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_DataTableAnalysisAndFree)->Unit(benchmark::kMillisecond);

// Floor: the same cutting rules (CR/LF, TABs outside quotes), keeping nothing.
void BM_SplitCellsFloor(benchmark::State& state) {
    const std::string& text = TableText();
    for (auto _ : state) {
        size_t cells = 0;
        size_t cellBytes = 0;
        bool quoted = false;
        size_t start = 0;
        for (size_t i = 0; i < text.size(); ++i) {
            char c = text[i];
            if (c == '"') {
                quoted = !quoted;
            } else if (c == '\r' || c == '\n' || (c == '\t' && !quoted)) {
                std::string_view cell(text.data() + start, i - start);
                ++cells;
                cellBytes += cell.size();
                start = i + 1;
                if (c != '\t') quoted = false;
            }
        }
        benchmark::DoNotOptimize(cells);
        benchmark::DoNotOptimize(cellBytes);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_SplitCellsFloor)->Unit(benchmark::kMillisecond);

// Floor of the target: the same cutting, keeping the rows as vectors of
// std::string_view into the text (built and freed each time).
void BM_RowsOfStringViewFloor(benchmark::State& state) {
    const std::string& text = TableText();
    for (auto _ : state) {
        std::vector<std::vector<std::string_view>> rows;
        std::vector<std::string_view> row;
        bool quoted = false;
        size_t start = 0;
        for (size_t i = 0; i < text.size(); ++i) {
            char c = text[i];
            if (c == '"') {
                quoted = !quoted;
            } else if (c == '\r' || c == '\n' || (c == '\t' && !quoted)) {
                row.emplace_back(text.data() + start, i - start);
                start = i + 1;
                if (c != '\t') {
                    quoted = false;
                    if (row.size() > 1 || !row[0].empty()) rows.push_back(std::move(row));
                    row.clear();
                }
            }
        }
        benchmark::DoNotOptimize(rows.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_RowsOfStringViewFloor)->Unit(benchmark::kMillisecond);

}  // namespace
