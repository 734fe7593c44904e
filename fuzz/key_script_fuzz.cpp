// Any bytes as the script of --keys. A refusal names the item it refused; an accepted script has
// one or two steps per item, each a known key, typed text from its item, a wait within the longest
// one allowed, a condition, Ctrl+letter or a resize. The script written again from its steps, one
// item per step in the plainest spelling, parses to the same steps; so does the script item by item.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzCheck.h"
#include "app/KeyScript.h"
#include "platform/DesktopInput.h"
#include "platform/messages.h"

namespace {

constexpr std::string_view kSeparators = ", \t\n";

std::vector<std::string_view> Items(std::string_view script) {
  std::vector<std::string_view> items;
  for (std::size_t pos = 0; pos < script.size();) {
    const std::size_t end = std::min(script.find_first_of(kSeparators, pos), script.size());
    if (end > pos) items.push_back(script.substr(pos, end - pos));
    pos = end + 1;
  }
  return items;
}

// The one spelling of a key that the formatter writes.
std::string KeyItem(UINT key) {
  if (key >= '0' && key <= '9') return std::string(1, static_cast<char>(key));
  switch (key) {
    case VK_LEFT:
      return "Left";
    case VK_RIGHT:
      return "Right";
    case VK_UP:
      return "Up";
    case VK_DOWN:
      return "Down";
    case VK_TSTAR:
      return "*";
    case VK_TPOUND:
      return "#";
    case VK_TSOFT1:
      return "F1";
    case VK_TSOFT2:
      return "F2";
    case VK_TBACK:
      return "Esc";
    case VK_RETURN:
      return "Enter";
    case VK_SPACE:
      return "Space";
    case VK_HOME:
      return "Home";
    case VK_END:
      return "End";
    case VK_F3:
      return "F3";
    default:
      return {};
  }
}

bool SameSteps(const std::vector<InputStep>& a, const std::vector<InputStep>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].key != b[i].key || a[i].text != b[i].text || a[i].advance != b[i].advance ||
        (a[i].until == nullptr) != (b[i].until == nullptr) || (a[i].action == nullptr) != (b[i].action == nullptr)) {
      return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view script(reinterpret_cast<const char*>(data), size);
  std::string error;
  const auto steps = ParseKeyScript(script, error);
  const std::vector<std::string_view> items = Items(script);
  if (!steps) {
    Require(error.find("unknown key or wait in --keys") == 0, "a refusal says so");
    bool named = false;
    for (std::string_view item : items)
      named = named || error.find("\"" + std::string(item) + "\"") != std::string::npos;
    Require(named, "a refusal names an item of the script");
    return 0;
  }
  Require(steps->size() >= items.size() && steps->size() <= 2 * items.size(), "one or two steps per item");

  // Item by item, the same steps; the formatted script is made on the way.
  std::vector<InputStep> oneByOne;
  std::string formatted;
  for (std::string_view item : items) {
    auto itemSteps = ParseKeyScript(item, error);
    Require(itemSteps.has_value(), "each item of an accepted script parses alone");
    Require(!itemSteps->empty(), "an item makes a step");
    const InputStep& first = itemSteps->front();
    if (itemSteps->size() == 2) {
      // Ctrl+letter: a key with Control held, then Control released; resize=WxH: the new size, then
      // the time the viewer is given to settle.
      const InputStep& second = (*itemSteps)[1];
      const bool ctrlLetter = first.action != nullptr && second.action != nullptr && first.key == 0;
      const bool resize = first.action != nullptr && second.action == nullptr && second.advance.count() > 0;
      Require(ctrlLetter || resize, "a two-step item is Ctrl+letter or a resize");
      formatted += std::string(item) + "\n";
    } else if (first.key != 0) {
      Require(!KeyItem(first.key).empty(), "a key the script knows");
      Require(first.text.empty() && first.until == nullptr && first.advance.count() == 0 && first.action == nullptr,
              "a key step is a key alone");
      formatted += KeyItem(first.key) + ",";
    } else if (!first.text.empty()) {
      Require(first.text.size() + 5 == item.size(), "typed text is the rest of its item");
      std::string text = "TEXT=";
      for (char16_t c : first.text) {
        Require(c < 0x100, "typed text is the item's bytes");
        text += c == u' ' ? '_' : static_cast<char>(c);
      }
      formatted += text + "\t";
    } else if (first.until != nullptr) {
      formatted += std::string(item) + " ";
    } else {
      Require(first.advance.count() >= 0 && first.advance <= KeyScriptWaitLimit, "a wait within the longest one");
      formatted += "wait=" + std::to_string(first.advance.count()) + "ms ";
    }
    for (InputStep& step : *itemSteps) oneByOne.push_back(std::move(step));
  }
  Require(SameSteps(*steps, oneByOne), "a script parses as its items one by one");

  const auto again = ParseKeyScript(formatted, error);
  Require(again.has_value(), "a formatted script parses");
  Require(SameSteps(*steps, *again), "a formatted script parses to the same steps");
  return 0;
}
