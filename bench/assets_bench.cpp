#include <algorithm>
#include <vector>

#include <benchmark/benchmark.h>
#include <brotli/decode.h>

#include "context/app_context.hpp"
#include "context/asset_table.hpp"

namespace {

using namespace olvy_os::context;

// Look-up and decode of the entry page, as a window load asks for it.
void assets_entry_page_lookup_and_decode(benchmark::State& state) {
  const auto& table = asset_table::embedded_assets();
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto page = asset_table::get(table, "/index.html");
    if (!page) {
      state.SkipWithError("the table has no entry page");
      return;
    }
    bytes += page->size();
    benchmark::DoNotOptimize(page->data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(assets_entry_page_lookup_and_decode);

// The whole answer to "/": look-up, decode, MIME type and the policy header
// with every script hash.
void assets_entry_page_served(benchmark::State& state) {
  const AppContext ctx = build_context();
  for (auto _ : state) {
    auto response = serve_asset(ctx, "/");
    if (!response) {
      state.SkipWithError(response.error().c_str());
      return;
    }
    benchmark::DoNotOptimize(response->body.data());
  }
}
BENCHMARK(assets_entry_page_served);

// Look-up and decode of the largest script chunk (decoded size), the worst
// case of a page load; nothing is cached between requests.
void assets_largest_chunk_lookup_and_decode(benchmark::State& state) {
  const auto& table = asset_table::embedded_assets();
  std::string_view largest;
  std::size_t largest_size = 0;
  for (const auto& entry : table.entries) {
    if (!entry.key.ends_with(".js")) continue;
    auto decoded = asset_table::get(table, entry.key);
    if (decoded && decoded->size() > largest_size) {
      largest = entry.key;
      largest_size = decoded->size();
    }
  }
  if (largest.empty()) {
    state.SkipWithError("the table has no script chunk");
    return;
  }
  state.SetLabel(std::string(largest));
  for (auto _ : state) {
    auto chunk = asset_table::get(table, largest);
    benchmark::DoNotOptimize(chunk->data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * largest_size));
}
BENCHMARK(assets_largest_chunk_lookup_and_decode);

// The entry chunk ("/assets/index-<hash>.js"), which every window load asks for.
std::string_view entry_chunk_key(const asset_table::AssetTable& table) {
  for (const auto& entry : table.entries) {
    if (entry.key.starts_with("/assets/index-") && entry.key.ends_with(".js")) return entry.key;
  }
  return {};
}

// Look-up and decode of the entry chunk, as serving it does.
void assets_entry_chunk_lookup_and_decode(benchmark::State& state) {
  const auto& table = asset_table::embedded_assets();
  const auto key = entry_chunk_key(table);
  if (key.empty()) {
    state.SkipWithError("the table has no entry chunk");
    return;
  }
  state.SetLabel(std::string(key));
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto chunk = asset_table::get(table, key);
    if (!chunk) {
      state.SkipWithError("the entry chunk does not decode");
      return;
    }
    bytes += chunk->size();
    benchmark::DoNotOptimize(chunk->data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(assets_entry_chunk_lookup_and_decode);

// The floor to compare the one above with: brotli's one-shot decoder over the
// same stored bytes into a buffer of the known size, allocated once.
void assets_entry_chunk_one_shot_brotli(benchmark::State& state) {
  const auto& table = asset_table::embedded_assets();
  const auto stored = asset_table::find(table, entry_chunk_key(table));
  if (!stored) {
    state.SkipWithError("the table has no entry chunk");
    return;
  }
  std::vector<std::uint8_t> out(stored->decoded_size);
  for (auto _ : state) {
    std::size_t size = out.size();
    if (BrotliDecoderDecompress(stored->bytes.size(), stored->bytes.data(), &size, out.data()) !=
        BROTLI_DECODER_RESULT_SUCCESS) {
      state.SkipWithError("the entry chunk does not decode");
      return;
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * out.size()));
}
BENCHMARK(assets_entry_chunk_one_shot_brotli);

}  // namespace
