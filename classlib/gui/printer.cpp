#include "printer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cups/cups.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {
enum class TQueueState { Accepting, Refusing, Unknown, Unreachable };

// Asks the print system whether the queue exists and accepts jobs.
TQueueState QueryQueue(const std::string& name) {
    char uri[HTTP_MAX_URI];
    if (httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost",
                         ippPort(), "/printers/%s", name.c_str()) < HTTP_URI_STATUS_OK)
        return TQueueState::Unknown;
    ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr,
                 "printer-is-accepting-jobs");
    ipp_t* response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
    const ipp_status_t status = cupsLastError();
    TQueueState state = TQueueState::Unreachable;
    if (status == IPP_STATUS_ERROR_NOT_FOUND) {
        state = TQueueState::Unknown;
    } else if (response && status <= IPP_STATUS_OK_EVENTS_COMPLETE) {
        ipp_attribute_t* accepting =
            ippFindAttribute(response, "printer-is-accepting-jobs", IPP_TAG_BOOLEAN);
        state = accepting && !ippGetBoolean(accepting, 0) ? TQueueState::Refusing
                                                          : TQueueState::Accepting;
    }
    ippDelete(response);
    return state;
}

void CheckQueue(const std::string& name, bool mayRefuse) {
    const std::string printer = "Printer \"" + name + "\"";
    switch (QueryQueue(name)) {
    case TQueueState::Accepting:
        return;
    case TQueueState::Refusing:
        if (mayRefuse) return;
        throw EPrinter(printer + " is not accepting jobs");
    case TQueueState::Unknown:
        throw EPrinter(printer + " does not exist");
    case TQueueState::Unreachable:
        throw EPrinter("Cannot ask the print system about printer \"" + name +
                       "\": " + cupsLastErrorString());
    }
}

// The file an output file name stands for: a link to a plain file (or to no file yet) is
// printed through, as a device writing the name would.
std::string ResolvedOutput(const std::string& name) {
    struct stat st {};
    if (::lstat(name.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return name;
    const QString target = QFileInfo(QString::fromStdString(name)).symLinkTarget();
    if (target.isEmpty() || (::stat(name.c_str(), &st) == 0 && !S_ISREG(st.st_mode))) return name;
    return target.toStdString();
}

// Makes an empty file for a document to be drawn into, beside its target (so the target is
// replaced by a rename) or, for a queue, among the temporary files. Empty when it cannot, or
// when the target is a file the user may not write.
std::string MakeDrawingFile(const std::string& target) {
    std::string pattern;
    mode_t mode = 0600;
    if (target.empty()) {
        pattern = QDir::tempPath().toStdString() + "/pyrolan-print-XXXXXX";
    } else {
        struct stat st {};
        if (::stat(target.c_str(), &st) == 0) {
            if (!S_ISREG(st.st_mode) || ::access(target.c_str(), W_OK) != 0) return {};
            mode = st.st_mode & 07777;
        } else {
            // A new output file gets the permissions any new file of the user gets.
            const mode_t mask = ::umask(0);
            ::umask(mask);
            mode = 0666 & ~mask;
        }
        const size_t slash = target.find_last_of('/');
        const std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
        const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
        pattern = folder + "." + base + ".XXXXXX";
    }
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) return {};
    const bool ok = ::fchmod(fd, mode) == 0;
    ::close(fd);
    if (!ok) {
        ::unlink(pattern.c_str());
        return {};
    }
    return pattern;
}

std::vector<TPrinter*>& RunningDocuments() {
    static std::vector<TPrinter*> printers;
    return printers;
}

// The application the post routine is registered with.
const QCoreApplication* gPostRoutineOf = nullptr;
} // namespace

TPrinter::TPrinter() : printer_(QPrinter::HighResolution) {
    devicePicked_ = printer_.printerName();
}

TPrinter::~TPrinter() {
    if (!Printing()) return;
    if (QCoreApplication::instance()) {
        try {
            Abort();
        } catch (...) {
        }
        return;
    }
    // The application is gone with the fonts the device would need to end its pages: the
    // device is let go unended, and what was drawn goes.
    canvas_.SetPainter(nullptr);
    (void)painter_.release();
    (void)document_.release();
    if (!temp_.empty()) ::unlink(temp_.c_str());
    ForgetDocument();
}

void TPrinter::AbandonRunningDocuments() {
    gPostRoutineOf = nullptr;
    const std::vector<TPrinter*> running = RunningDocuments();
    for (TPrinter* printer : running) {
        try {
            if (printer->Printing()) printer->Abort();
        } catch (...) {
        }
    }
}

bool TPrinter::PrintsToQueue() const {
    return printer_.outputFormat() == QPrinter::NativeFormat && printer_.outputFileName().isEmpty();
}

std::string TPrinter::JobQueue() const {
    // A queue chosen with SetPrinterName, or set on the device by the host. The one the device
    // took by itself is the first the print system lists when there is no default: a job must
    // not go there unasked.
    const QString name = printer_.printerName();
    if (!name.isEmpty() && (chosen_ || name != devicePicked_)) return name.toStdString();
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr);
    const std::string queue = dest && dest->name ? dest->name : "";
    cupsFreeDests(dest ? 1 : 0, dest);
    if (queue.empty()) throw EPrinter("There is no default printer currently selected");
    return queue;
}

void TPrinter::SetPrinterName(const std::string& name) {
    if (Printing()) throw EPrinter("Printing in progress");
    CheckQueue(name, true);
    const QString wanted = QString::fromStdString(name);
    const QString previous = printer_.printerName(), file = printer_.outputFileName();
    const QPrinter::OutputFormat format = printer_.outputFormat();
    printer_.setPrinterName(wanted);
    if (printer_.printerName() == wanted) {
        chosen_ = true;
        return;
    }
    // Qt does not list the queue the print system has: put the earlier choice back.
    if (!previous.isEmpty()) printer_.setPrinterName(previous);
    printer_.setOutputFormat(format);
    printer_.setOutputFileName(file);
    throw EPrinter("Printer \"" + name + "\" cannot be selected");
}

void TPrinter::BeginDoc() {
    if (Printing()) throw EPrinter("Printing in progress");
    std::string queue, target;
    if (PrintsToQueue()) {
        queue = JobQueue();
        CheckQueue(queue, false);
    } else {
        target = ResolvedOutput(printer_.outputFileName().toStdString());
    }
    const std::string temp = MakeDrawingFile(target);
    const std::string failure = target.empty()
                                    ? std::string("Printer selected is not valid")
                                    : "Cannot print to " + printer_.outputFileName().toStdString();
    if (temp.empty()) throw EPrinter(failure);
    // The document's own device: the host's settings, drawing into the file of its own.
    auto document = std::make_unique<QPrinter>(QPrinter::HighResolution);
    document->setOutputFormat(QPrinter::PdfFormat);
    document->setOutputFileName(QString::fromStdString(temp));
    document->setResolution(printer_.resolution());
    document->setPageLayout(printer_.pageLayout());
    document->setFullPage(printer_.fullPage());
    document->setColorMode(printer_.colorMode());
    document->setDocName(printer_.docName());
    document->setCreator(printer_.creator());
    document->setPdfVersion(printer_.pdfVersion());
    document->setFontEmbeddingEnabled(printer_.fontEmbeddingEnabled());
    // A queue makes the copies itself.
    document->setCopyCount(queue.empty() ? printer_.copyCount() : 1);
    document->setCollateCopies(printer_.collateCopies());
    auto painter = std::make_unique<QPainter>();
    if (!painter->begin(document.get())) {
        ::unlink(temp.c_str());
        throw EPrinter(failure);
    }
    document_ = std::move(document);
    painter_ = std::move(painter);
    temp_ = temp;
    target_ = target;
    queue_ = queue;
    aborted_ = false;
    canvas_ = TCanvas(painter_.get());
    RunningDocuments().push_back(this);
    // Documents the host leaves running when its application ends are abandoned then, while
    // the fonts that ending them needs are still there.
    if (gPostRoutineOf != QCoreApplication::instance()) {
        gPostRoutineOf = QCoreApplication::instance();
        qAddPostRoutine(AbandonRunningDocuments);
    }
}

void TPrinter::NewPage() {
    if (!Printing()) throw EPrinter("Printer is not currently printing");
    if (!document_->newPage()) throw EPrinter("Cannot start a new page");
}

bool TPrinter::FinishDrawing() {
    canvas_.SetPainter(nullptr);
    const bool ended = painter_->end();
    painter_.reset();
    document_.reset();
    return ended;
}

void TPrinter::ForgetDocument() {
    auto& running = RunningDocuments();
    running.erase(std::remove(running.begin(), running.end(), this), running.end());
    temp_.clear();
    target_.clear();
    queue_.clear();
}

void TPrinter::EndDoc() {
    if (!Printing()) throw EPrinter("Printer is not currently printing");
    const std::string temp = temp_, target = target_, queue = queue_;
    const std::string title = printer_.docName().toStdString();
    const int copies = printer_.copyCount();
    const bool collate = printer_.collateCopies();
    const QPrinter::DuplexMode duplex = printer_.duplex();
    const bool ended = FinishDrawing();
    ForgetDocument();
    if (queue.empty()) {
        if (ended && ::rename(temp.c_str(), target.c_str()) == 0) return;
        const int error = errno;
        ::unlink(temp.c_str());
        if (!ended) throw EPrinter("Printing failed");
        throw EPrinter("Cannot print to " + target + ": " + std::strerror(error));
    }
    // The print system has its own copy of the document once the submission returns.
    struct RemoveDrawing {
        const std::string& temp;
        ~RemoveDrawing() { ::unlink(temp.c_str()); }
    } remove{temp};
    if (!ended) throw EPrinter("Printing failed");
    int count = 0;
    cups_option_t* options = nullptr;
    if (copies > 1) {
        count = cupsAddOption("copies", std::to_string(copies).c_str(), count, &options);
        count = cupsAddOption("multiple-document-handling",
                              collate ? "separate-documents-collated-copies"
                                      : "separate-documents-uncollated-copies",
                              count, &options);
    }
    if (duplex == QPrinter::DuplexLongSide || duplex == QPrinter::DuplexShortSide)
        count = cupsAddOption("sides",
                              duplex == QPrinter::DuplexLongSide ? "two-sided-long-edge"
                                                                 : "two-sided-short-edge",
                              count, &options);
    const int job = cupsPrintFile2(CUPS_HTTP_DEFAULT, queue.c_str(), temp.c_str(),
                                   title.empty() ? nullptr : title.c_str(), count, options);
    cupsFreeOptions(count, options);
    if (job > 0) return;
    const std::string why = cupsLastErrorString();
    // Removed while the pages were drawn: the print system only says a file was not found.
    if (QueryQueue(queue) == TQueueState::Unknown)
        throw EPrinter("Printer \"" + queue + "\" no longer exists");
    throw EPrinter("Printer \"" + queue + "\" did not take the job: " + why);
}

void TPrinter::Abort() {
    if (!Printing()) throw EPrinter("Printer is not currently printing");
    const std::string temp = temp_;
    FinishDrawing();
    ForgetDocument();
    ::unlink(temp.c_str());
    aborted_ = true;
}

TCanvas& TPrinter::Canvas() {
    if (!Printing()) throw EPrinter("Printer is not currently printing");
    return canvas_;
}

TPrinter& Printer() {
    static TPrinter printer;
    return printer;
}
