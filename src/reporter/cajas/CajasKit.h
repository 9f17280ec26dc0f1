#pragma once
// bristane's boxes through the GUI kit's message boxes (and so its desk). Built into the box module
// and linked into the tests; never into the program itself.
#include "reporter/Cajas.h"

#include <QApplication>
#include <memory>
#include <string>

namespace reporter {

class CajasKit : public Cajas {
public:
    // `programa` is argv[0] for the application object made on the first box when there is none.
    explicit CajasKit(const char* programa = "bristane");
    ~CajasKit() override;
    CajasKit(const CajasKit&) = delete;
    CajasKit& operator=(const CajasKit&) = delete;

    void Muestra(TipoCaja tipo, const QString& texto, const QString& titulo) override;

private:
    void AseguraAplicacion();

    std::string programa_;
    int argc_ = 1;
    char* argv_[2] = {};
    std::unique_ptr<QApplication> app_;
};

} // namespace reporter
