#pragma once
#include <string>

#include "versioninfo/VersionData.h"

// Why the launcher's search cannot tell two programs apart for one catalogue entry, and what
// would: both pass the name test and the version test of SOFT `softwName` and VERFILE `verFile`.
// `first` comes first by name (it is started), `second` is the other. `bothServe`: each passes
// the other's entry too, so renaming one only changes which of them is started for both.
std::u16string ExplainClash(const std::u16string& firstName, const TEXEVersionData& first,
                            const std::u16string& secondName, const TEXEVersionData& second,
                            const std::u16string& softwName, const std::u16string& verFile, bool bothServe);
