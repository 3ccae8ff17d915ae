#include "printer.h"

#include "atomic_file.h"

#include <QCoreApplication>
#include <QDir>
#include <QThread>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <cups/cups.h>
#include <fcntl.h>
#include <mutex>
#include <pthread.h>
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

// Makes an empty file among the temporary files for a document to be drawn into on its way to a
// queue; empty when it cannot.
std::string MakeQueueDrawingFile() {
    std::string pattern = QDir::tempPath().toStdString() + "/pyrolan-print-XXXXXX";
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) return {};
    ::close(fd);
    return pattern;
}

// Held while the list of running documents, the registrations below or a document's members
// change, and while a document is ended or abandoned: the thread that began a document cannot
// let go of its fonts while another thread ends it, nor two threads' documents meet in the list.
// Never destroyed, as the list.
std::mutex& DocumentsLock() {
    static auto* lock = new std::mutex;
    return *lock;
}

// A forked child has only the thread that forked: the lock, held by another thread at the fork,
// would stay held in the child for good. The fork waits for it instead.
const bool gLockForkSafe =
    ::pthread_atfork([] { DocumentsLock().lock(); }, [] { DocumentsLock().unlock(); },
                     [] { DocumentsLock().unlock(); }) == 0;

// Never destroyed: printer objects take their documents off the list also while the process
// exits, when the statics made after the list are already gone.
std::vector<TPrinter*>& RunningDocuments() {
    static auto* printers = new std::vector<TPrinter*>;
    return *printers;
}

// What documents let go unended leave: kept for the process's life, where a leak check finds
// it.
void KeepUnended(QPainter* painter, QPrinter* device, TAtomicFile* output) {
    struct TUnended {
        QPainter* Painter;
        QPrinter* Device;
        TAtomicFile* Output;
    };
    static auto* kept = new std::vector<TUnended>;
    kept->push_back({painter, device, output});
}

// The process's exit handler is registered; a forked child has it from its parent, and this
// with it.
bool gExitHandlerRegistered = false;

// The application the post routine is registered with.
const QCoreApplication* gPostRoutineOf = nullptr;
} // namespace

// Abandons the documents still running when the process's first thread ends, which is the
// process's end: std::exit and a return from main destroy that thread's thread_local objects
// before any static object, and before any function registered with std::atexit runs. So a
// printer object that is a static, or that a static owns, finds its document abandoned however
// late it was made, and one guard serves them all.
//
// In another thread it abandons the documents that thread began: a thread ending by itself (or
// calling std::exit) destroys its thread_local objects before Qt lets go of the thread's fonts.
// A thread that Qt runs lets go of them earlier, but only after it says it has finished: such a
// thread abandons its documents then. (The first thread's end is the process's.)
struct TPrinter::TExitGuard {
    QMetaObject::Connection threadFinished;
    TExitGuard() {
        if (::gettid() != ::getpid())
            threadFinished = QObject::connect(QThread::currentThread(), &QThread::finished,
                                              &AbandonThreadDocuments);
    }
    TExitGuard(const TExitGuard&) = delete;
    TExitGuard& operator=(const TExitGuard&) = delete;
    ~TExitGuard() {
        QObject::disconnect(threadFinished);
        if (::gettid() == ::getpid()) {
            AbandonAtExit();
        } else {
            AbandonThreadDocuments();
        }
    }
};

bool TPrinter::GuardThisThread() {
    // Made after Qt's own data of this thread, which its constructor makes: destroyed before it.
    [[maybe_unused]] static thread_local TExitGuard guard;
    return true;
}

// Static objects are made in the first thread as the program starts: it has its guard whether
// or not it ever begins a document, so that documents only other threads began go at its end
// as well.
const bool TPrinter::firstThreadGuarded_ = GuardThisThread();

TPrinter::TPrinter() : printer_(QPrinter::HighResolution) {
    devicePicked_ = printer_.printerName();
}

TPrinter::~TPrinter() {
    const std::lock_guard<std::mutex> lock(DocumentsLock());
    LeaveInherited();
    AbandonLocked();
}

void TPrinter::AbandonLocked() {
    if (!RunningLocked()) return;
    if (QCoreApplication::instance()) {
        FinishDrawing();
        DiscardDocument();
        return;
    }
    // The application is gone with the fonts the device would need to end its pages.
    AbandonUnended();
}

void TPrinter::AbandonUnended() {
    if (!RunningLocked()) return;
    canvas_.SetPainter(nullptr);
    // Ending the painter would draw with fonts and devices that may be gone: it and the device
    // are let go as they are.
    KeepUnended(painter_.release(), document_.release(), nullptr);
    DiscardDocument();
}

void TPrinter::DiscardDocument() {
    // The output file's writer removes its temporary file; a queue's drawing file goes here.
    if (output_) {
        output_.reset();
    } else {
        ::unlink(temp_.c_str());
    }
    ForgetDocument();
    aborted_ = true;
}

void TPrinter::LeaveInherited() {
    if (!painter_ || owner_ == ::getpid()) return;
    // Ending the painter or dropping the device would write into the drawing file through the
    // descriptor this process shares with the other, and dropping the writer would remove it.
    canvas_.SetPainter(nullptr);
    KeepUnended(painter_.release(), document_.release(), output_.release());
    ForgetDocument();
}

bool TPrinter::RunningLocked() const {
    return painter_ && painter_->isActive() && owner_ == ::getpid();
}

bool TPrinter::Aborted() const {
    const std::lock_guard<std::mutex> lock(DocumentsLock());
    return aborted_;
}

bool TPrinter::Printing() const {
    const std::lock_guard<std::mutex> lock(DocumentsLock());
    return RunningLocked();
}

int32_t TPrinter::OutputMetric(int (QPaintDevice::*metric)() const) const {
    const std::lock_guard<std::mutex> lock(DocumentsLock());
    const QPrinter& output = RunningLocked() ? *document_ : printer_;
    return (output.*metric)();
}

void TPrinter::CheckRunningLocked() const {
    if (!RunningLocked()) throw EPrinter("Printer is not currently printing");
    // Its painter draws in that thread, and text drawn in another would take that thread's
    // fonts into the pages. Ending the document from another thread would end the painter
    // while the thread draws with it.
    if (thread_ != std::this_thread::get_id())
        throw EPrinter("Only the thread that began the document draws on it, ends it or aborts it");
}

void TPrinter::AbandonAtExit() {
    const std::lock_guard<std::mutex> lock(DocumentsLock());
    const std::vector<TPrinter*> running = RunningDocuments();
    for (TPrinter* printer : running) printer->AbandonUnended();
}

void TPrinter::AbandonThreadDocuments() {
    const std::lock_guard<std::mutex> lock(DocumentsLock());
    const std::vector<TPrinter*> running = RunningDocuments();
    for (TPrinter* printer : running)
        if (printer->thread_ == std::this_thread::get_id()) printer->AbandonLocked();
}

void TPrinter::AbandonRunningDocuments() {
    const std::lock_guard<std::mutex> lock(DocumentsLock());
    gPostRoutineOf = nullptr;
    const std::vector<TPrinter*> running = RunningDocuments();
    for (TPrinter* printer : running) printer->AbandonLocked();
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
    {
        const std::lock_guard<std::mutex> lock(DocumentsLock());
        if (RunningLocked()) throw EPrinter("Printing in progress");
        LeaveInherited();
    }
    std::string queue, temp;
    std::unique_ptr<TAtomicFile> output;
    if (PrintsToQueue()) {
        queue = JobQueue();
        CheckQueue(queue, false);
        temp = MakeQueueDrawingFile();
        if (temp.empty()) throw EPrinter("Printer selected is not valid");
    } else {
        // Drawn into the file that replaces the output file as a save replaces it, by the same
        // rules and in the same words.
        output = std::make_unique<TAtomicFile>(printer_.outputFileName().toStdString());
        if (!output->IsOpen()) throw EPrinter(output->CreateError());
        temp = output->TempName();
    }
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
        if (output) throw EPrinter("Cannot print to " + printer_.outputFileName().toStdString());
        ::unlink(temp.c_str());
        throw EPrinter("Printer selected is not valid");
    }
    // Documents still running when the process exits are abandoned then, whether or not the
    // application is destroyed: by the guard of the first thread before any static object is
    // destroyed, and by the exit handler when another thread ends the process. That handler is
    // registered once, so it runs before the statics made before it only: a static printer
    // object made later is destroyed first and abandons its own document itself. (A child
    // forked from another thread has that thread for its first one.) Another thread's
    // documents go when it ends.
    GuardThisThread();
    std::unique_lock<std::mutex> lock(DocumentsLock());
    // Another thread began a document on this printer object meanwhile: this one goes unprinted.
    if (RunningLocked()) {
        lock.unlock();
        painter->end();
        if (!output) ::unlink(temp.c_str());
        throw EPrinter("Printing in progress");
    }
    document_ = std::move(document);
    painter_ = std::move(painter);
    temp_ = temp;
    output_ = std::move(output);
    queue_ = queue;
    aborted_ = false;
    owner_ = ::getpid();
    thread_ = std::this_thread::get_id();
    canvas_ = TCanvas(painter_.get());
    RunningDocuments().push_back(this);
    if (!gExitHandlerRegistered) gExitHandlerRegistered = std::atexit(AbandonAtExit) == 0;
    // Documents the host leaves running when its application ends are abandoned then, while
    // the fonts that ending them needs are still there.
    if (gPostRoutineOf != QCoreApplication::instance()) {
        gPostRoutineOf = QCoreApplication::instance();
        qAddPostRoutine(AbandonRunningDocuments);
    }
}

void TPrinter::NewPage() {
    {
        const std::lock_guard<std::mutex> lock(DocumentsLock());
        CheckRunningLocked();
    }
    // Only this thread ends the document: the device stays while the page starts.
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
    queue_.clear();
}

void TPrinter::EndDoc() {
    std::unique_lock<std::mutex> lock(DocumentsLock());
    CheckRunningLocked();
    const std::string temp = temp_, queue = queue_;
    const std::unique_ptr<TAtomicFile> output = std::move(output_);
    const std::string title = printer_.docName().toStdString();
    const int copies = printer_.copyCount();
    const bool collate = printer_.collateCopies();
    const QPrinter::DuplexMode duplex = printer_.duplex();
    const bool ended = FinishDrawing();
    ForgetDocument();
    lock.unlock();
    if (output) {
        // Unless committed, the drawing file goes with the writer.
        if (!ended) throw EPrinter("Printing failed");
        if (output->Commit()) return;
        throw EPrinter("Cannot print to " + output->Target() + ": " + std::strerror(errno));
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
    const std::lock_guard<std::mutex> lock(DocumentsLock());
    CheckRunningLocked();
    FinishDrawing();
    DiscardDocument();
}

TCanvas& TPrinter::Canvas() {
    const std::lock_guard<std::mutex> lock(DocumentsLock());
    CheckRunningLocked();
    return canvas_;
}

TPrinter& Printer() {
    static TPrinter printer;
    return printer;
}
