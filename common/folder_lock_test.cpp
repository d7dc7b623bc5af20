// The lock on an output folder: a second holder refused at once, the folder free again
// when the first lets go, and nothing made in the folder.
#include "folder_lock.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "failure.hpp"
#include "test_support.hpp"

namespace {

TEST(FolderLock, SecondHolderRefusedUntilTheFirstLetsGo) {
  testing_support::TempDir dir;
  auto first = std::make_unique<rec::FolderLock>(dir.path(), "out");
  try {
    rec::FolderLock second(dir.path(), "out");
    ADD_FAILURE() << "a second lock on a locked folder was taken";
  } catch (const rec::Failure& f) {
    EXPECT_EQ(std::string(f.what()),
              "cannot write in folder out: another run is writing there (the folder is locked); run one at a time in "
              "a folder");
  }
  first.reset();
  EXPECT_NO_THROW(rec::FolderLock again(dir.path(), "out"));
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
  EXPECT_THROW(rec::FolderLock missing(dir / "missing", "missing"), rec::Failure);
}

}  // namespace
