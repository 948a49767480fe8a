#pragma once

#include <yaml.h>

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Reads YAML with libyaml, a parser the host does not use, so the test of the
// host's own reader does not grade itself. Only the shape front matter has: one
// mapping of keys to scalars or to sequences of scalars.
namespace olvy_os::testing {

struct YamlValue {
  std::string scalar;
  std::vector<std::string> items;
  bool is_sequence = false;
};

struct YamlMapping {
  std::map<std::string, YamlValue> values;
  std::string error;  // empty when the text parsed
};

inline YamlMapping parse_yaml_mapping(std::string_view text) {
  YamlMapping out;
  yaml_parser_t parser;
  yaml_parser_initialize(&parser);
  std::unique_ptr<yaml_parser_t, void (*)(yaml_parser_t*)> owned(&parser, yaml_parser_delete);
  yaml_parser_set_input_string(&parser, reinterpret_cast<const unsigned char*>(text.data()),
                               text.size());
  // Where the next scalar goes: a key, the value of `key`, or an item of it.
  enum class Expect { key, value, item } expect = Expect::key;
  std::string key;
  int mappings = 0;
  for (bool done = false; !done;) {
    yaml_event_t event;
    if (!yaml_parser_parse(&parser, &event)) {
      out.error = parser.problem ? parser.problem : "parse error";
      out.error += " at byte " + std::to_string(parser.problem_offset);
      return out;
    }
    std::unique_ptr<yaml_event_t, void (*)(yaml_event_t*)> held(&event, yaml_event_delete);
    switch (event.type) {
      case YAML_STREAM_END_EVENT:
        done = true;
        break;
      case YAML_STREAM_START_EVENT:
      case YAML_DOCUMENT_START_EVENT:
      case YAML_DOCUMENT_END_EVENT:
      case YAML_MAPPING_END_EVENT:
        break;
      case YAML_MAPPING_START_EVENT:
        if (++mappings > 1) out.error = "a nested mapping";
        break;
      case YAML_SEQUENCE_START_EVENT:
        if (expect != Expect::value) {
          out.error = "a sequence where a key belongs";
          break;
        }
        out.values[key].is_sequence = true;
        expect = Expect::item;
        break;
      case YAML_SEQUENCE_END_EVENT:
        expect = Expect::key;
        break;
      case YAML_SCALAR_EVENT: {
        std::string scalar(reinterpret_cast<const char*>(event.data.scalar.value),
                           event.data.scalar.length);
        if (expect == Expect::key) {
          if (out.values.contains(scalar)) out.error = "the key " + scalar + " twice";
          key = std::move(scalar);
          expect = Expect::value;
        } else if (expect == Expect::value) {
          out.values[key].scalar = std::move(scalar);
          expect = Expect::key;
        } else {
          out.values[key].items.push_back(std::move(scalar));
        }
        break;
      }
      default:
        out.error = "an alias or another event";
        break;
    }
    if (!out.error.empty()) return out;
  }
  return out;
}

}  // namespace olvy_os::testing
