// Parsing a 10-column data table of 1,000, 10,000 and 100,000 rows, beside
// the floors of only cutting the same text into lines and cells, and of
// keeping the cells as rows of std::string_view; and the heap a parsed
// 100,000-row table holds beside the size of its text.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <string>
#include <string_view>
#include <vector>

#include "app/DataTable.h"

namespace {

std::string MakeTableText(int rows) {
    std::string t = "id\tname\tlevel\tspeed\topen\ttags\tpos\tcolor\tgrid\tnote\r\n";
    t += "type\tString\tInt\tFloat\tBool\tStringArray\tVector2\tColor\tIntArray[,]\tString\r\n";
    t += "default\t\t1\t0.5\tfalse\r\n";
    for (int i = 0; i < rows; ++i) {
        std::string n = std::to_string(i);
        t += "row" + n + "\tname" + n + "\t" + std::to_string(i % 100) + "\t" + std::to_string(i % 7) + ".25\t" +
             (i % 2 ? "true" : "false") + "\tred|green|blue\t" + n + ",2\t1,0.5,0,1\t1,2|3,4\t\"quoted\ttext\"\r\n";
    }
    return t;
}

const std::string& TableText(int64_t rows) {
    static const std::string small = MakeTableText(1000);
    static const std::string medium = MakeTableText(10000);
    static const std::string large = MakeTableText(100000);
    return rows <= 1000 ? small : rows <= 10000 ? medium : large;
}

size_t HeapInUse() {
    struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

// The heap held beside the size of the text it came from.
void CountHeld(benchmark::State& state, const std::string& text, size_t held) {
    state.counters["text_MB"] = static_cast<double>(text.size()) / 1e6;
    state.counters["held_MB"] = static_cast<double>(held) / 1e6;
    state.counters["held_per_text"] = static_cast<double>(held) / static_cast<double>(text.size());
}

// Time per row of the table.
void CountPerRow(benchmark::State& state) {
    state.counters["per_row"] = benchmark::Counter(static_cast<double>(state.range(0)),
                                                   benchmark::Counter::kIsIterationInvariantRate |
                                                       benchmark::Counter::kInvert);
}

// The table's cutting rules (CR/LF, TABs outside quotes), for the floors:
// onCell(cell, endsLine) for every cell in order.
template <class F>
void CutText(const std::string& text, F&& onCell) {
    bool quoted = false;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '"') {
            quoted = !quoted;
        } else if (c == '\r' || c == '\n' || (c == '\t' && !quoted)) {
            onCell(std::string_view(text.data() + start, i - start), c != '\t');
            start = i + 1;
            if (c != '\t') quoted = false;
        }
    }
}

// The non-empty lines as rows of Cell (std::string_view or std::string).
template <class Cell>
std::vector<std::vector<Cell>> CutRows(const std::string& text) {
    std::vector<std::vector<Cell>> rows;
    std::vector<Cell> row;
    CutText(text, [&](std::string_view cell, bool endsLine) {
        row.emplace_back(cell);
        if (!endsLine) return;
        if (row.size() == 1 && row[0].empty()) {
            row.clear();
            return;
        }
        rows.push_back(std::move(row));
        // The next row starts with room for as many cells as this one, as a
        // fair splitter would.
        row = std::vector<Cell>();
        row.reserve(rows.back().size());
    });
    return rows;
}

// Parsing only: the table is freed outside the timed part.
void BM_DataTableAnalysis(benchmark::State& state) {
    const std::string& text = TableText(state.range(0));
    for (auto _ : state) {
        auto table = DataTable::Analysis(text);
        benchmark::DoNotOptimize(table.get());
        state.PauseTiming();
        table.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
    CountPerRow(state);
}
BENCHMARK(BM_DataTableAnalysis)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Parsing and freeing the table, as a load followed by a cache clean costs.
void BM_DataTableAnalysisAndFree(benchmark::State& state) {
    const std::string& text = TableText(state.range(0));
    for (auto _ : state) {
        auto table = DataTable::Analysis(text);
        benchmark::DoNotOptimize(table.get());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
    CountPerRow(state);
}
BENCHMARK(BM_DataTableAnalysisAndFree)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Freeing alone, to show it grows linearly with the rows.
void BM_DataTableFree(benchmark::State& state) {
    const std::string& text = TableText(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto table = DataTable::Analysis(text);
        state.ResumeTiming();
        table.reset();
    }
    CountPerRow(state);
}
BENCHMARK(BM_DataTableFree)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Floor: the same cutting rules (CR/LF, TABs outside quotes), keeping nothing.
void BM_SplitCellsFloor(benchmark::State& state) {
    const std::string& text = TableText(state.range(0));
    for (auto _ : state) {
        size_t cells = 0;
        size_t cellBytes = 0;
        CutText(text, [&](std::string_view cell, bool) {
            ++cells;
            cellBytes += cell.size();
        });
        benchmark::DoNotOptimize(cells);
        benchmark::DoNotOptimize(cellBytes);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
    CountPerRow(state);
}
BENCHMARK(BM_SplitCellsFloor)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Floor of the target: the same cutting, keeping the rows as vectors of
// std::string_view into the text (built and freed each time).
void BM_RowsOfStringViewFloor(benchmark::State& state) {
    const std::string& text = TableText(state.range(0));
    for (auto _ : state) {
        auto rows = CutRows<std::string_view>(text);
        benchmark::DoNotOptimize(rows.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
    CountPerRow(state);
}
BENCHMARK(BM_RowsOfStringViewFloor)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The heap a parsed table holds (mallinfo2 before and after), beside the
// text's size and beside rows kept as vectors of std::string.
void BM_DataTableMemory(benchmark::State& state) {
    const std::string& text = TableText(state.range(0));
    size_t held = 0;
    for (auto _ : state) {
        size_t before = HeapInUse();
        auto table = DataTable::Analysis(text);
        held = HeapInUse() - before;
        benchmark::DoNotOptimize(table.get());
    }
    CountHeld(state, text, held);
}
BENCHMARK(BM_DataTableMemory)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

// Reference: the same cells kept as rows of std::string.
void BM_RowsOfStringMemoryFloor(benchmark::State& state) {
    const std::string& text = TableText(state.range(0));
    size_t held = 0;
    for (auto _ : state) {
        size_t before = HeapInUse();
        auto rows = CutRows<std::string>(text);
        held = HeapInUse() - before;
        benchmark::DoNotOptimize(rows.data());
    }
    CountHeld(state, text, held);
}
BENCHMARK(BM_RowsOfStringMemoryFloor)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
