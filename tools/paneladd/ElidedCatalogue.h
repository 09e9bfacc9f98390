#pragma once
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "catalogue/ProfileWritePath.h"

// A large catalogue with the lines the launcher never reads one by one left out, so that every
// row of a plan is decided on a few kilobytes instead of the whole file. Left out are only runs of
// ASCII lines inside a section: any lines of a section other than [MODEL] and [PANk] (the
// launcher, panelcheck and the writer see such a section by its header alone), and in those two
// only blank lines or only comments, which they all read past. Each run becomes one line of its
// kind that names it, and the rows' change to the slim catalogue is told as splices of the whole
// one. Line numbers differ, so a refusal is told from the whole catalogue again.
class ElidedCatalogue {
 public:
  // nullopt when there is nothing worth leaving out, or the catalogue is UTF-16.
  static std::optional<ElidedCatalogue> Of(std::span<const std::byte> full);

  const std::vector<std::byte>& Slim() const { return slim_; }
  // The change from Slim() to `slim` (as the rows leave it) as splices of the catalogue it was made
  // of; nullopt when a mark is no longer there exactly once, in order.
  std::optional<std::vector<ProfileEdit>> Edits(std::span<const std::byte> slim) const;

  enum class RunKind { AnyLine, Blanks, Comments };

 private:
  struct Run {
    size_t begin = 0;  // in the whole catalogue
    size_t end = 0;
    RunKind kind = RunKind::AnyLine;
    std::string mark;   // the line (without its line end) that stands for it
    size_t slimAt = 0;  // where that line starts in the slim catalogue
  };
  std::vector<std::byte> slim_;
  std::vector<Run> runs_;
};
