#include "tools/paneladd/Clash.h"
#include "tools/common/Quoted.h"

#include "base/Text.h"
#include "launcher/ProgramSearch.h"

// The version test compares only the first five characters of FileVersion with VERFILE, and the
// name test only asks that FileDescription begin SOFT: two builds 10.2.3 and 10.2.4 of one program
// pass each other's tests. Renaming one then only swaps which of them is started for both
// versions; what separates them is a FileVersion that differs within its first five characters
// or a FileDescription that does not begin the other's.

std::u16string ExplainClash(const std::u16string& firstName, const TEXEVersionData& first,
                            const std::u16string& secondName, const TEXEVersionData& second,
                            const std::u16string& softwName, const std::u16string& verFile, bool bothServe) {
  std::u16string text;
  if (first.FileVersion == second.FileVersion) {
    text = u"Both have FileVersion " + Quoted(first.FileVersion);
  } else {
    text = firstName + u" has FileVersion " + Quoted(first.FileVersion) + u" and " + secondName + u" " +
           Quoted(second.FileVersion) + u": the launcher compares only the first " +
           ToU16Unsigned(kComparedVersionLength) + u" characters with VERFILE " + Quoted(verFile) +
           u", so it cannot tell them apart";
  }
  if (first.FileDescription == second.FileDescription) {
    text += u", and both have FileDescription " + Quoted(first.FileDescription) + u".";
  } else {
    text += u", and the FileDescription of " + firstName + u", " + Quoted(first.FileDescription) + u", begins SOFT " +
            Quoted(softwName) + u", which is all the name test asks.";
  }
  text += u" They can be told apart only when one of them gets a FileVersion that differs within its first " +
          ToU16Unsigned(kComparedVersionLength) + u" characters, or a FileDescription that does not begin the other's.";
  if (bothServe) text += u" Renaming one only changes which of them is started, for both versions.";
  return text;
}
