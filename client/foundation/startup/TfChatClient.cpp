#include "client/foundation/startup/TfChatClient.h"

#include <QCloseEvent>
#include <QGuiApplication>

TfChatClient* fChatClient = nullptr;

TfChatClient::TfChatClient(QWidget* parent) : QMainWindow(parent)
{
    setWindowTitle(ProductNameText);
    // The application's activation switches the skinned look and the input focus.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            ApplicationEvents1Activate();
        else if (state == Qt::ApplicationInactive)
            ApplicationEvents1Deactivate();
    });
}

TfChatClient::~TfChatClient()
{
    FormDestroy();
    if (fChatClient == this)
        fChatClient = nullptr;
}

void TfChatClient::WndProc(TMessage& message) { MainWindowProc(message); }

bool TfChatClient::event(QEvent* e)
{
    if (DeliverWindowMessage(this, e))
        return true;
    switch (e->type()) {
    case QEvent::Show: FormShow(); break;
    case QEvent::Hide: FormHide(); break;
    case QEvent::WindowActivate: FormActivate(); break;
    case QEvent::WindowDeactivate: FormDeactivate(); break;
    // Moves and resizes are recorded once the event has been handled (the default handling first).
    case QEvent::Move: {
        const bool result = QMainWindow::event(e);
        WMMove();
        return result;
    }
    case QEvent::Resize: {
        const bool result = QMainWindow::event(e);
        FormResize();
        return result;
    }
    default: break;
    }
    return QMainWindow::event(e);
}

void TfChatClient::closeEvent(QCloseEvent* e)
{
    if (FormClose())
        e->accept();
    else
        e->ignore();
}
