// Letters exchanged with an outside word processor (LibreOffice Writer, converting headless): its
// RTF reads with its text, bold, italic, colours and alignment, and it reads ours the same way.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

#include "platform/richedit/richedit.h"
#include "platform/richedit/rtf.h"
#include "richedit/letters.h"

namespace {

namespace fs = std::filesystem;

// Each test writes a letter into a scratch directory, has soffice turn it into RTF through
// Convert, parses the result and hands it to ExpectTheLetter. Both directions end in that one set
// of checks, so the HTML letter and the one built in memory must carry the same words, formats and
// alignments. SetUp has to run first, since the input, the converter's profile, its log and its
// output all live under dir_.
class WordProcessor : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("mv-soffice-" + std::to_string(::getpid()));
        // A directory left by an earlier process with the same id could hold an old
        // out/letter.rtf, which would pass the existence check in Convert.
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "out");
        ASSERT_EQ(std::system("command -v soffice >/dev/null"), 0)
            << "libreoffice-writer-nogui is needed (scripts/install-deps.sh installs it)";
    }
    void TearDown() override {
        // With an error code the removal does not throw, so a failed cleanup cannot fail the test.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    // Converts a file with LibreOffice into RTF in out/, bounded in time; the profile is this
    // test's own, so runs side by side do not share one.
    std::string Convert(const fs::path& input, const std::string& inFilter = "") {
        // When the time runs out, timeout exits with a nonzero status, which the check on status
        // reports.
        std::string command = "timeout 180 soffice -env:UserInstallation=file://" +
                              (dir_ / "profile").string() + " --headless --norestore";
        // The quotes keep a name such as HTML (StarWriter) one argument; bare parentheses would be
        // shell syntax.
        if (!inFilter.empty()) command += " --infilter=\"" + inFilter + "\"";
        command += " --convert-to \"rtf:Rich Text Format\" --outdir " + (dir_ / "out").string() +
                   " " + input.string() + " >" + (dir_ / "soffice.log").string() + " 2>&1";
        const int status = std::system(command.c_str());
        EXPECT_EQ(status, 0) << Read(dir_ / "soffice.log");
        // The converter keeps the input's stem: ours.rtf becomes out/ours.rtf, and the separate
        // directory keeps it from overwriting its input.
        const fs::path output = dir_ / "out" / (input.stem().string() + ".rtf");
        // ASSERT needs a void function, so a failure here carries on and Read returns an empty
        // string; the caller's check for the RTF header then stops the test.
        EXPECT_TRUE(fs::exists(output)) << Read(dir_ / "soffice.log");
        return Read(output);
    }

    static std::string Read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    static richedit::Document Parse(const std::string& rtf) {
        return richedit::ReadRtf({reinterpret_cast<const std::uint8_t*>(rtf.data()), rtf.size()});
    }

    // The format of the first character of `word` in the document.
    static const richedit::CharFormat& At(const richedit::Document& d, std::u32string_view word) {
        const auto at = d.Text().find(word);
        EXPECT_NE(at, std::u32string_view::npos) << richedit::ToUtf8(word);
        // A missing word has already been recorded as a failure; position 0 stands in so that npos
        // is not used as an index.
        return d.FormatAt(at == std::u32string_view::npos ? 0 : at);
    }

    static void ExpectTheLetter(const richedit::Document& d) {
        const std::u32string text(d.Text());
        EXPECT_NE(text.find(U"normal bold italic red"), std::u32string::npos)
            << richedit::ToUtf8(text);
        EXPECT_FALSE(At(d, U"normal").bold);
        EXPECT_TRUE(At(d, U"bold").bold);
        EXPECT_FALSE(At(d, U"bold").italic);
        EXPECT_TRUE(At(d, U"italic").italic);
        EXPECT_FALSE(At(d, U"red").autoColour);
        EXPECT_EQ(At(d, U"red").colour, RGB(255, 0, 0));
        // Plain text may come back as automatic colour or as explicit black, and both count as
        // unformatted.
        EXPECT_TRUE(At(d, U"normal").autoColour || At(d, U"normal").colour == 0);
        const auto para = [&](std::u32string_view word) {
            return d.ParagraphAlign(d.ParagraphOf(d.Text().find(word)));
        };
        EXPECT_EQ(para(U"normal"), richedit::Align::Left);
        EXPECT_EQ(para(U"centre"), richedit::Align::Centre);
        EXPECT_EQ(para(U"right"), richedit::Align::Right);
    }

    fs::path dir_;
};

} // namespace

TEST_F(WordProcessor, ItsRtfReadsWithItsFormats) {
    const fs::path html = dir_ / "letter.html";
    // The temporary stream closes at the end of this statement, so the file is complete before
    // soffice opens it.
    std::ofstream(html)
        << "<html><body><p>normal <b>bold</b> <i>italic</i> "
           "<span style=\"color:#ff0000\">red</span></p>"
           "<p align=\"center\">centre</p><p align=\"right\">right</p></body></html>";
    const std::string rtf = Convert(html, "HTML (StarWriter)");
    ASSERT_EQ(rtf.rfind("{\\rtf1", 0), 0u);
    ExpectTheLetter(Parse(rtf));
}

TEST_F(WordProcessor, ItReadsOursWithTheSameFormats) {
    using letters::Piece;
    // The two carriage returns split the text into three paragraphs, matched in order by the three
    // alignments.
    const richedit::Document ours =
        letters::Build({{U"normal ", {}},
                        {U"bold", letters::Bold()},
                        {U" ", {}},
                        {U"italic", letters::Italic()},
                        {U" ", {}},
                        {U"red", letters::Coloured(RGB(255, 0, 0))},
                        {U"\rcentre\rright", {}}},
                       {richedit::Align::Left, richedit::Align::Centre, richedit::Align::Right});
    const fs::path mine = dir_ / "ours.rtf";
    std::ofstream(mine, std::ios::binary) << richedit::WriteRtf(ours);
    // Converted to its own RTF, which it writes from what it read.
    const std::string back = Convert(mine);
    ASSERT_EQ(back.rfind("{\\rtf1", 0), 0u);
    EXPECT_NE(back.find("LibreOffice"), std::string::npos) << "its own writing, not a copy";
    ExpectTheLetter(Parse(back));
}
