#include "engine/process_state.h"

namespace engine {

namespace {
// Filled during static initialisation, from any file: a function-local static is ready first.
std::vector<detail::ProcessField>& fields() {
  static std::vector<detail::ProcessField> v;
  return v;
}
}  // namespace

void detail::register_process_field(const ProcessField& f) { fields().push_back(f); }

void reset_process_state() {
  for (const detail::ProcessField& f : fields()) f.reset(f.field, f.initial);
}

std::vector<std::string> changed_process_state() {
  std::vector<std::string> names;
  for (const detail::ProcessField& f : fields())
    if (!f.is_initial(f.field, f.initial)) names.emplace_back(f.name);
  return names;
}

}  // namespace engine
