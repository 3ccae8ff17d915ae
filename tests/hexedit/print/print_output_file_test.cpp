// The printer's output file is a file of the user's: it is replaced as a save replaces one. A
// chain of links leads to the file that gets the document, and the links stay; a loop of links,
// a link to a folder and a file without write permission are refused with the save's words and
// stay as they are.
#include "print_test_env.h"
#include "started_program.h"
#include "test_files.h"

#include <filesystem>
#include <sys/stat.h>

namespace {
namespace fs = std::filesystem;

class PrintOutputFile : public ::testing::Test {
protected:
    void SetUp() override { TestApp(); }

    std::string Path(const std::string& name) const { return folder_.File(name); }

    // Prints a page into the file through a printer object of its own; the error, or empty.
    static std::string PrintTo(const std::string& file) {
        TPrinter printer;
        QPrinter& device = printer.Device();
        device.setOutputFormat(QPrinter::PdfFormat);
        device.setOutputFileName(QString::fromStdString(file));
        device.setResolution(300);
        device.setPageSize(QPageSize(QPageSize::A4));
        const std::string error = ErrorOf([&] {
            printer.BeginDoc();
            printer.Canvas().TextAt(100, 100, "printed");
            printer.EndDoc();
        });
        EXPECT_FALSE(printer.Printing());
        return error;
    }

    static bool IsPdf(const std::string& file) { return ReadFileBytes(file).rfind("%PDF", 0) == 0; }
    // What the link under the name points at; "(no link)" when it is none.
    std::string LinkTarget(const std::string& name) const {
        return fs::is_symlink(Path(name)) ? fs::read_symlink(Path(name)).string() : "(no link)";
    }

    TempFolder folder_;
};

// However many links lead to it, the last file gets the document; every link keeps its target.
// A chain that ends in a link to no file yet makes that file, as a save does.
TEST_F(PrintOutputFile, AChainOfLinksLeadsToItsLastFileAndTheLinksStay) {
    fs::create_directory(Path("sub"));
    const struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> links; // name, target
        const char* printed;                                    // the file that gets the PDF
        bool earlier;                                           // the file is there before
    } cases[] = {
        {"no link", {}, "out0.pdf", true},
        {"one link", {{"out1.pdf", "real1.pdf"}}, "real1.pdf", true},
        {"two links", {{"out2.pdf", "mid2.pdf"}, {"mid2.pdf", "real2.pdf"}}, "real2.pdf", true},
        {"four links, relative to their folders and absolute",
         {{"out4.pdf", "sub/a4"},
          {"sub/a4", "b4"},
          {"sub/b4", Path("c4")},
          {"c4", "sub/real4.pdf"}},
         "sub/real4.pdf",
         true},
        {"a chain ending in a link to no file",
         {{"outd.pdf", "midd.pdf"}, {"midd.pdf", "sub/new.pdf"}},
         "sub/new.pdf",
         false},
    };
    // A file printed over keeps its permissions; a new one gets those of any new file.
    const mode_t umask = ::umask(0);
    ::umask(umask);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.earlier) {
            WriteFileBytes(Path(c.printed), "EARLIER");
            ::chmod(Path(c.printed).c_str(), 0604);
        }
        for (const auto& [name, target] : c.links) fs::create_symlink(target, Path(name));
        const std::string name = c.links.empty() ? c.printed : c.links.front().first;
        EXPECT_EQ(PrintTo(Path(name)), "");
        EXPECT_TRUE(IsPdf(Path(c.printed))) << ReadFileBytes(Path(c.printed)).substr(0, 20);
        EXPECT_FALSE(fs::is_symlink(Path(c.printed)));
        struct stat st {};
        ASSERT_EQ(::stat(Path(c.printed).c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, c.earlier ? 0604u : 0666u & ~umask);
        for (const auto& [link, target] : c.links) EXPECT_EQ(LinkTarget(link), target) << link;
    }
    // Nothing was drawn beside any file and left there.
    for (const char* folder : {"", "sub"}) {
        for (const auto& entry : fs::directory_iterator(Path(folder)))
            EXPECT_NE(entry.path().filename().string().front(), '.') << entry.path();
    }
}

// A loop of links, a link to a folder (directly or through a chain) and a file without write
// permission (named or through a link) are refused before a page is drawn, in the words of a save:
// each name keeps what it was, the folder stays empty and no drawing file is left.
TEST_F(PrintOutputFile, ALoopALinkToAFolderAndAReadOnlyFileAreRefusedAndStay) {
    fs::create_directory(Path("folder"));
    fs::create_symlink("folder", Path("to-folder"));
    fs::create_symlink("to-folder", Path("chain-to-folder"));
    fs::create_symlink("b.pdf", Path("a.pdf"));
    fs::create_symlink("a.pdf", Path("b.pdf"));
    fs::create_symlink("self.pdf", Path("self.pdf"));
    fs::create_symlink("a.pdf", Path("into-loop.pdf"));
    WriteFileBytes(Path("readonly.pdf"), "EARLIER");
    ::chmod(Path("readonly.pdf").c_str(), 0444);
    fs::create_symlink("readonly.pdf", Path("to-readonly.pdf"));
    const std::vector<std::string> names = folder_.Names();
    struct stat before {};
    ASSERT_EQ(::stat(Path("readonly.pdf").c_str(), &before), 0);

    const struct Case {
        const char* name;
        const char* why; // the save's explanation; empty: none
    } cases[] = {
        {"to-folder", " (a link to a folder)"},
        {"chain-to-folder", " (a link to a folder)"},
        {"a.pdf", " (a loop of links)"},
        {"self.pdf", " (a loop of links)"},
        {"into-loop.pdf", " (a loop of links)"},
        {"readonly.pdf", ""},
        {"to-readonly.pdf", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string target = LinkTarget(c.name);
        EXPECT_EQ(PrintTo(Path(c.name)), "Cannot create file " + Path(c.name) + c.why);
        EXPECT_EQ(LinkTarget(c.name), target);
    }
    EXPECT_TRUE(fs::is_empty(Path("folder")));
    EXPECT_EQ(folder_.Names(), names);
    struct stat after {};
    ASSERT_EQ(::stat(Path("readonly.pdf").c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(ReadFileBytes(Path("readonly.pdf")).substr(0, 16), "EARLIER");
}

} // namespace

// A program the host starts while a document goes to a file holds none of the document's files:
// it could write into the drawing file that is to become the user's, or keep it open.
TEST_F(PrintOutputFile, AProgramStartedDuringADocumentHoldsNoneOfItsFiles) {
    TPrinter printer;
    QPrinter& device = printer.Device();
    device.setOutputFormat(QPrinter::PdfFormat);
    device.setOutputFileName(QString::fromStdString(Path("out.pdf")));
    printer.BeginDoc();
    printer.Canvas().TextAt(100, 100, "printed");
    printer.NewPage();
    // The started program's own output shows that it listed its descriptors.
    EXPECT_NE(StartedProgramHolds("pipe:"), "");
    EXPECT_EQ(StartedProgramHolds(folder_.Path().string()), "");
    printer.EndDoc();
    EXPECT_TRUE(IsPdf(Path("out.pdf")));
}
