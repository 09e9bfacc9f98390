/*
 * Stores the folder joined with an empty name, for ExecutableFolder to return.
 */
#include "tools/common/FolderHost.h"

#include "launcher/ProgramSearch.h"

FolderHost::FolderHost(const std::u16string& folder) : folder_(JoinPath(folder, u"")) {}
