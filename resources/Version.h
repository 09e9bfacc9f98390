#pragma once
// The launcher's own version, shared by the resource script and the C++ code.
#define LAUNCHER_VERSION_MAJOR 1
#define LAUNCHER_VERSION_MINOR 0
#define LAUNCHER_VERSION_PATCH 0
#define LAUNCHER_VERSION_BUILD 0
#define LAUNCHER_VERSION_TEXT "1.0.0.0"
#define LAUNCHER_COMPANY_NAME "Korvel Ostrane"
#define LAUNCHER_PRODUCT_NAME "Korvel Ostrane Software"
#define LAUNCHER_FILE_DESCRIPTION "Panel launcher"
#define LAUNCHER_EXE_NAME "PanelLauncher.exe"
