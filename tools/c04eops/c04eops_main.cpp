// c04eops C04-FILE EOPS-FILE NUT-FILE: the tool's command line (tool_line.hpp).
#include "c04eops.hpp"
#include "tool_line.hpp"

int main(int argc, char** argv) {
  const rec::ToolLine line{"c04eops", c04eops_usage(), {}, {"C04-FILE", "EOPS-FILE", "NUT-FILE"}, 3, ""};
  return rec::tool_main(line, argc, argv, [](const rec::ToolCall& call, rec::Units& units, const rec::ToolConsole& console) {
    c04eops(units, "", call.operands[0], call.operands[1], call.operands[2], console.out);
  });
}
