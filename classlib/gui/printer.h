#pragma once
// TPrinter: the class library's printer object over a QPrinter. A document runs from
// BeginDoc to EndDoc, or to Abort, which abandons it; the canvas draws only while it runs.
// Sizes are the printable area in device pixels. Failures to start a document or a page, and a
// job that the print system does not take, raise EPrinter: nothing is reported as printed that
// was not.
//
// A host chooses a print queue with SetPrinterName, and sets the output file, resolution and
// paper on Device(). Output in the device's native format with no output file goes to that
// queue, or to the system's default queue when none was chosen; output to a file does not
// involve the print system. Either way the document is drawn into a file of its own and handed
// on only by EndDoc: the queue gets a job, or the output file is replaced at once, so an
// abandoned or failed document leaves no job and no partial file behind. The output file is a
// file of the user's, written as a save writes one (TAtomicFile): through a chain of links to
// its last file, and never over a loop of links, a link to a folder or a file without write
// permission.
//
// A document still running when the process ends (its application destroyed or not) is
// abandoned: nothing is printed and its drawing file goes.
//
// A document belongs to the thread that began it, as a painter belongs to its thread, and its
// pages hold that thread's fonts: only that thread draws on it, ends it or abandons it. NewPage,
// Canvas, EndDoc and Abort raise EPrinter in any other thread, so no call of another thread
// ever meets the drawing halfway. A host that cancels printing from another thread (a Cancel
// button in its GUI thread) tells the drawing thread, which calls Abort. Any thread may ask
// Printing, Aborted and the page measures. Deleting the printer object while another thread
// uses it is the host's fault, as for any object; deleted while the document's thread is idle,
// it abandons the document. When the thread that began a document ends with the document still
// running, the document is abandoned then, in that thread; EndDoc and Abort then raise EPrinter
// as for no document. Printer objects of different threads print at once.
//
// A document belongs to the process that began it. A forked child has a copy of the printer
// object, but for the child no document runs: it can neither end nor abandon its parent's, and
// neither its end nor a document of its own removes, writes or puts in place any file of it.
// A child's own document can be drawn only when no other thread of the parent drew at the fork:
// such a thread may hold Qt's font lock, which stays held in the child for good.
#include "canvas.h"
#include "exceptions.h"

#include <QPainter>
#include <QPrinter>
#include <cstdint>
#include <memory>
#include <string>
#include <sys/types.h>
#include <thread>

class TAtomicFile;

class EPrinter : public Exception {
public:
    using Exception::Exception;
};

class TPrinter {
public:
    TPrinter();
    // A document still running is abandoned, never ended: the application and its fonts may
    // be gone by now.
    ~TPrinter();
    TPrinter(const TPrinter&) = delete;
    TPrinter& operator=(const TPrinter&) = delete;

    // The device itself, for the host's output file, resolution and paper.
    QPrinter& Device() { return printer_; }

    // Prints to the queue of that name from now on. A name that no queue has raises EPrinter
    // and leaves the choice as it was: the device alone would quietly take the default queue.
    void SetPrinterName(const std::string& name);

    // Raises EPrinter when a document runs (begun in any thread, also while this call made
    // its own), when the chosen queue does not exist or does not accept jobs, when no queue was
    // chosen and the system has no default one, and when the output file cannot be written.
    void BeginDoc();
    // NewPage, EndDoc, Abort and Canvas raise EPrinter when no document runs or another thread
    // began it.
    void NewPage();
    // Raises EPrinter when the print system refuses the job or the output file cannot be put
    // in place.
    void EndDoc();
    // Ends the document without output: no job reaches a queue, no output file is written (one
    // there before stays as it was).
    void Abort();
    // The last document was abandoned by Abort; false again from the next BeginDoc.
    bool Aborted() const;
    // A document of this process runs, begun in any thread.
    bool Printing() const;
    // Draws on the page being printed.
    TCanvas& Canvas();

    int32_t PageWidth() const { return OutputMetric(&QPaintDevice::width); }
    int32_t PageHeight() const { return OutputMetric(&QPaintDevice::height); }
    int32_t PixelsPerInchX() const { return OutputMetric(&QPaintDevice::logicalDpiX); }
    int32_t PixelsPerInchY() const { return OutputMetric(&QPaintDevice::logicalDpiY); }

private:
    // The members below that describe the running document change only while the thread
    // holds the lock of all documents; the functions that say "Locked" expect it held.
    bool RunningLocked() const;
    // Raises EPrinter unless a document runs and the calling thread began it.
    void CheckRunningLocked() const;
    bool PrintsToQueue() const;
    // The queue a document goes to: the chosen one, else the system's default.
    std::string JobQueue() const;
    // A measure of where pages are drawn, the running document's own device, else the host's;
    // read under the lock, so that no other thread ends the document meanwhile.
    int32_t OutputMetric(int (QPaintDevice::*metric)() const) const;
    // Ends the painter and lets the document's device go; the drawn file stays for the caller.
    bool FinishDrawing();
    void ForgetDocument();
    // Drops what the document drew, without printing it: it counts as aborted.
    void DiscardDocument();
    // Lets the document go without ending it, for when ending it would use what is gone.
    void AbandonUnended();
    // Ends the drawing of a running document and drops it, or lets it go unended when the
    // application and its fonts are gone.
    void AbandonLocked();
    // Lets go of a document that the process which forked this one began, without touching it:
    // its painter, device, drawing file and output file are that process's.
    void LeaveInherited();
    // The post routine of the application: documents still running are abandoned while the
    // application and its fonts are there.
    static void AbandonRunningDocuments();
    // At the process's exit: documents still running are let go unended.
    static void AbandonAtExit();
    // As a thread other than the process's first ends: the documents it began are abandoned
    // while its fonts are still there.
    static void AbandonThreadDocuments();
    struct TExitGuard;
    // Gives the calling thread its exit guard and, for a thread other than the first, its hook
    // at the thread's end, once; true.
    static bool GuardThisThread();
    // The process's first thread has its guard from the program's start.
    static const bool firstThreadGuarded_;

    QPrinter printer_;
    // The queue the device took by itself, before any choice.
    QString devicePicked_;
    // A queue was chosen with SetPrinterName: the device's queue is the host's choice.
    bool chosen_ = false;
    // The running document: its device, drawing into temp_, and where it goes at its end.
    std::unique_ptr<QPrinter> document_;
    std::unique_ptr<QPainter> painter_;
    std::string temp_;
    // The output file's writer; none when the document goes to queue_.
    std::unique_ptr<TAtomicFile> output_;
    std::string queue_;
    TCanvas canvas_;
    bool aborted_ = false;
    // The process and the thread that began the document.
    pid_t owner_ = 0;
    std::thread::id thread_;
};

// The program's printer object.
TPrinter& Printer();
