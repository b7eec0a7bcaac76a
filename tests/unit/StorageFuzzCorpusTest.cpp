// Replays the fuzzer's seed corpus through the same oracles in the ordinary test run: the whole
// text's round trip, the real file path, and the same bytes as three tables through the merge.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "StorageTestDir.h"
#include "tests/fuzz/EntryFileOracle.h"
#include "tests/fuzz/EntryMergeOracle.h"
#include "tests/fuzz/EntryRoundTrip.h"

namespace
{
class StorageFuzzCorpus : public CStorageDirTest
{
};
}  // namespace

TEST_F(StorageFuzzCorpus, EveryCorpusFilePasses)
{
    // Named by the build: a compiler cache may hand __FILE__ over relative to the build folder, and the
    // test runs in a folder of its own.
    const std::filesystem::path corpus = VANTRELL_FUZZ_CORPUS_DIR;
    ASSERT_TRUE(std::filesystem::is_directory(corpus)) << corpus;
    int nFiles = 0;
    for (const auto& entry : std::filesystem::directory_iterator(corpus))
    {
        SCOPED_TRACE(entry.path().filename().string());
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string strBytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(CheckEntryRoundTrip(strBytes), "");
        EXPECT_EQ(merge_oracle::CheckEntryMerge(strBytes), "");
        EXPECT_EQ(CheckEntryFilePath(strBytes, m_strDir), "");
        ++nFiles;
    }
    EXPECT_GT(nFiles, 0);
}
