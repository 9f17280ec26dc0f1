#pragma once
// The main window of quorvane: caption, fixed size, background, icon, the button bar, the menu of
// BUILDMENU, the login strip, the status bar and the manual viewer.
#include "shell/AppState.h"
#include "shell/Pantallas.h"

#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QToolButton>

#include <array>

class QMenuBar;
namespace kit {
class ButtonBar;
class EntryField;
class StatusBar;
} // namespace kit
class QPdfDocument;
class QPdfView;

namespace shell {

inline constexpr QSize kTamanoVentana{753, 641};

// "QUORVANE v. 1.06 - TRAZABILIDAD DE MEDICAMENTOS - OSTRAVEL"
QString TituloVentana(const TVarPub& app);

// The path of the user manual: ".\manual\quorvane.pdf" under the current folder.
QString RutaManual();

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    MainWindow(AppState& app, Pantallas pantallas, QWidget* parent = nullptr);
    ~MainWindow() override;

    // Bar button 1 to 9, top to bottom.
    QToolButton* Boton(int numero) const { return botones_.at(static_cast<std::size_t>(numero - 1)); }
    QLabel* Prompt() const { return prompt_; }
    kit::EntryField* CampoClave() const { return clave_; }
    kit::StatusBar* BarraEstado() const { return estado_; }

    // INGRESO: checks the key typed in the login field; true when it was accepted.
    bool INGRESO(QString& cKey);
    // SHOWPDF: shows the manual filling the client area.
    void SHOWPDF(bool& lActive);
    // Closes the manual when it is shown.
    void CierraManual();
    bool ManualVisible() const { return lActive_; }
    QPdfView* VisorManual() const;

    bool Desbloqueado() const { return desbloqueado_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreaBarra();
    void ColocaBarra();
    void CreaLogin();
    void CreaBarraEstado();
    void Bloquea(bool bloqueado);
    void Ayuda();
    void SalirDelMenu();
    bool ValidaClave();
    QRect AreaCliente() const;

    AppState& app_;
    Pantallas pantallas_;
    QWidget* cliente_ = nullptr;
    QWidget* barra_ = nullptr;
    std::array<QToolButton*, 9> botones_{};
    QLabel* prompt_ = nullptr;
    kit::EntryField* clave_ = nullptr;
    kit::StatusBar* estado_ = nullptr;
    QString cClave_;
    QPointer<QPdfView> visor_;
    QPdfDocument* documento_ = nullptr;
    bool lActive_ = false;
    bool desbloqueado_ = false;
    bool centrada_ = false;
    bool escPulsada_ = false;
};

// BUILDMENU: the pull-down menu of the main window, built once while the window is created;
// `salir` is the action of its "SALIR" item. Each title opens with Alt and its first letter.
QMenuBar* BUILDMENU(const Pantallas& pantallas, const std::function<void()>& salir, QWidget* parent);

} // namespace shell
