// The program's main window in a program folder of its own, with the
// stand-in converter beside it, for benchmarks that run it in-process; and
// the figures' printing.
#pragma once
#include "AnsiString.h"

#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <string>
#include <vector>

class BenchProgram {
public:
    BenchProgram();  // needs a QApplication
    ~BenchProgram();
    BenchProgram(const BenchProgram&) = delete;
    BenchProgram& operator=(const BenchProgram&) = delete;

    // A source file that tells the stand-in what to do, listed for the run.
    QString AddScript(const QString& name, const QString& steps);
    void ClearList();
    // Starts a run and runs the event loop (blocking, as the program's own
    // does) until the worker has finished; checks every pollMs, calling
    // eachPoll first. Wall seconds.
    double RunToEnd(int pollMs, int timeoutMs = 120000, const std::function<void()>& eachPoll = {});

    QString ProgramFolder() const { return programFolder_; }
    QString OutputFolder() const { return outputFolder_; }
    QString WorkFolder() const { return workDir_.path(); }
    // The converter's arguments for a listed file, as the worker's start gives them.
    std::vector<std::string> ConverterArguments(const QString& source) const;

private:
    QTemporaryDir programDir_;
    QTemporaryDir workDir_;
    QString programFolder_;
    QString outputFolder_;
};

// Seconds of processor time (user + system) this process has used.
double ProcessCpuSeconds();
double WallSeconds();  // steady clock

// One summary row; bench/run.sh gathers them into the table.
void Summary(const std::string& benchmark, const std::string& figure, const std::string& value,
             const std::string& goal, bool met);
std::string Fixed(double value, int decimals);
