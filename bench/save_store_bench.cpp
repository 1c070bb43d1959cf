// Cost of the save store per write and per read (the median over repetitions is the figure to
// quote: a write now and then also pays for a WAL checkpoint).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/save_store.h"

namespace {

namespace fs = std::filesystem;

fs::path bench_dir() {
  fs::path dir = fs::temp_directory_path() / ("stuntcar-bench-" + std::to_string(getpid()));
  fs::create_directories(dir);
  return dir;
}

void BM_SqliteWriteInt(benchmark::State& state) {
  fs::path dir = bench_dir();
  auto store = engine::SqliteSaveStore::open((dir / "prefs.db").string(), nullptr);
  int i = 0;
  for (auto _ : state) store->set_int("coins", ++i);
  store.reset();
  fs::remove_all(dir);
}

void BM_SqliteWriteString(benchmark::State& state) {
  fs::path dir = bench_dir();
  auto store = engine::SqliteSaveStore::open((dir / "prefs.db").string(), nullptr);
  const std::string values[2] = {"12/23/2026 02:10:00", "12/24/2026 02:10:00"};
  int i = 0;
  for (auto _ : state) store->set_string("CarUnlockedTimecar1", values[++i & 1]);
  store.reset();
  fs::remove_all(dir);
}

void BM_SqliteReadInt(benchmark::State& state) {
  fs::path dir = bench_dir();
  auto store = engine::SqliteSaveStore::open((dir / "prefs.db").string(), nullptr);
  for (int k = 0; k < 40; ++k) store->set_int("key" + std::to_string(k), k);
  store->set_int("coins", 450);
  for (auto _ : state) benchmark::DoNotOptimize(store->get_int("coins"));
  store.reset();
  fs::remove_all(dir);
}

BENCHMARK(BM_SqliteWriteInt)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SqliteWriteString)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SqliteReadInt)->Repetitions(7)->ReportAggregatesOnly(true);

}  // namespace

// The one main of the benchmark executable (every bench/*.cpp is linked into it).
BENCHMARK_MAIN();
