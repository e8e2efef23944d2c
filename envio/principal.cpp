/*
 * Sets up the shared main window for the sender from a fixed form description. It turns the
 * window's values into send parameters, taking the send type from the type selector. On "Enviar"
 * it hands those parameters to either the simulation or the send run. The destructor calls
 * AcabarCorrida before the window goes.
 */
#include "envio/principal.h"

#include "foundation/inicio_sesion.h"

namespace velmora::envio {

namespace {

FormaPrincipal Forma() {
    FormaPrincipal f;
    f.titulo = QStringLiteral("Envío de información");
    f.tamano = QSize(697, 481);
    f.revision = QStringLiteral("Rev:2008/09/15");
    f.textoTodo = QStringLiteral("Todo lo no enviado");
    f.nombreFechas = "RngFechas";
    f.tituloOperaciones = QStringLiteral("Operaciones a transmitir ");
    f.tituloMarca = QStringLiteral("Enviar");
    f.anchoMarca = 35;
    f.existeInicial = 1;
    f.conTipoEnvio = true;
    f.textoQTipodoc = kQTipodocEnvio;
    // Controls listed by name, in the order focus moves through them.
    f.ordenFoco = {"Tipo", "Fecini",  "Fecfin",  "Existe",  "CkTodo",
                   "Pref", "LCiaOri", "LCiaDes", "SerOri1", "SerDes1"};
    return f;
}

}  // namespace

Tfprincipal::Tfprincipal(Dialogos& dialogos, std::vector<std::string> argumentos, QWidget* padre)
    : VentanaPrincipal(Forma(), dialogos, std::move(argumentos), padre) {
    FormCreate();
}

ParametrosEnvio Tfprincipal::Parametros() {
    ParametrosEnvio p;
    LeerParametros(p);
    // Online only when the selector's first choice, index 0, is chosen; PrepararModoArticulos
    // selects that same index.
    p.enLinea = tipo_->elegida() == 0;
    return p;
}

Tfprincipal::~Tfprincipal() {
    AcabarCorrida();
}

void Tfprincipal::SpeedButton1Click() {
    CorrerConValores<ParametrosEnvio>(Parametros(), [this](const ParametrosEnvio& p,
                                                           Dialogos& dialogos, Progreso& progreso) {
        // A simulation's own result decides the outcome, without the send's started or template
        // checks.
        if (p.simular) return Simular(p, componentes_, dialogos, progreso);
        const ResultadoEnvio r = velmora::SpeedButton1Click(p, componentes_, dialogos, progreso);
        // A run that did not start leaves the window for another try, except when the
        // transfer template could not be copied.
        return r.iniciado || r.sinPlantilla;
    });
}

void Tfprincipal::PrepararModoArticulos() {
    tipo_->elegir(0);  // "En línea"
}

void Tfprincipal::LiberarSesiones() {
    // The journal marks are committed here.
    componentes_.liberar();
}

}  // namespace velmora::envio
