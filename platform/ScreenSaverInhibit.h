#pragma once
#include <QString>

#include <memory>

// Keeps the display awake while wanted, through the desktop's screen-saver inhibit service
// (org.freedesktop.ScreenSaver on the session bus: Inhibit gives a cookie, UnInhibit with it
// releases). Where no bus or no such service runs, nothing happens. Calls never wait for the
// service: a slow or silent desktop cannot hold the interface thread.
class hvScreenSaverInhibit {
public:
    hvScreenSaverInhibit();
    ~hvScreenSaverInhibit();
    hvScreenSaverInhibit(const hvScreenSaverInhibit&) = delete;
    hvScreenSaverInhibit& operator=(const hvScreenSaverInhibit&) = delete;

    // The bus to speak to: empty (the default) is the session bus, reached when first needed;
    // otherwise a bus address of the caller's. Whatever the old bus held is released first.
    void SetBusAddress(const QString& address);
    // Asks for the display to stay awake (on) or gives the request back (off); the same again
    // changes nothing. reason is what the desktop may show as the cause.
    void SetInhibited(bool on, const QString& reason);
    // What was asked last.
    bool Inhibited() const;
    // The service granted the request and it has not been given back yet.
    bool Held() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
