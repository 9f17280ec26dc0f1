#pragma once
// Collects the warnings the code under test logs (qWarning and the like) while it lives, instead of
// printing them.
#include <QMutex>
#include <QMutexLocker>
#include <QString>
#include <QStringList>
#include <QtGlobal>

class LogCapture {
public:
    LogCapture()
    {
        current_ = this;
        previous_ = qInstallMessageHandler(&LogCapture::Handle);
    }
    ~LogCapture()
    {
        qInstallMessageHandler(previous_);
        current_ = nullptr;
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    QStringList Lines() const
    {
        QMutexLocker lock(&mutex_);
        return lines_;
    }
    // Whether one line holds every one of the texts.
    bool Has(const QStringList& texts) const
    {
        for (const QString& line : Lines()) {
            bool all = true;
            for (const QString& text : texts)
                all = all && line.contains(text);
            if (all)
                return true;
        }
        return false;
    }

private:
    static void Handle(QtMsgType, const QMessageLogContext&, const QString& text)
    {
        if (LogCapture* capture = current_) {
            QMutexLocker lock(&capture->mutex_);
            capture->lines_ << text;
        }
    }

    static inline LogCapture* current_ = nullptr;
    QtMessageHandler previous_ = nullptr;
    mutable QMutex mutex_;
    QStringList lines_;
};
