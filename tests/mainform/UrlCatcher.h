#pragma once
#include <QList>
#include <QObject>
#include <QUrl>

// Stands in for the desktop's URL handler: records what the program hands on.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl& url) { urls.append(url); }
};
