// verinfo: shows what the launcher reads in the version block of each executable named on the
// command line.
#include "tools/common/ToolMain.h"
#include "tools/verinfo/VerInfoMain.h"

int main(int argc, char** argv) { return RunTool("verinfo", argc, argv, VerInfoMain); }
