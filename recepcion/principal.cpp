/*
 * Builds the receiver's main window on the shared VentanaPrincipal, shaped by a fixed form
 * description, and sends "Enviar" either to a simulation or to the receive run over the window's
 * own components. The window's values reach the run as ParametrosRecepcion through LeerParametros,
 * the sessions are released through componentes_.liberar, and the destructor calls AcabarCorrida.
 */
#include "recepcion/principal.h"

#include "foundation/inicio_sesion.h"

namespace velmora::recepcion {

namespace {

FormaPrincipal Forma() {
    FormaPrincipal f;
    f.titulo = QStringLiteral("Recepción de información");
    f.tamano = QSize(636, 480);
    f.revision = QStringLiteral("Rev:2006/12/20 ");
    f.textoTodo = QStringLiteral("Todo el envio");
    f.nombreFechas = "GroupBox2";
    f.tituloOperaciones = QStringLiteral("Operaciones a recibir ");
    f.tituloMarca = QStringLiteral("Recibir");
    f.anchoMarca = 38;
    f.existeInicial = 0;
    // The receiver's form has no send type, unlike the sender's window.
    f.conTipoEnvio = false;
    f.textoQTipodoc = kQTipodocRecepcion;
    // Control names in the order the focus is meant to follow.
    f.ordenFoco = {"Fecini",  "Fecfin",  "CkTodo",  "Pref",   "Existe",
                   "SerOri1", "SerDes1", "LCiaOri", "LCiaDes"};
    return f;
}

}  // namespace

Tfprincipal::Tfprincipal(Dialogos& dialogos, std::vector<std::string> argumentos, QWidget* padre)
    : VentanaPrincipal(Forma(), dialogos, std::move(argumentos), padre) {
    FormCreate();
}

ParametrosRecepcion Tfprincipal::Parametros() {
    // Starts with reemplazar false, the default set by ParametrosRecepcion's constructor.
    ParametrosRecepcion p;
    LeerParametros(p);
    return p;
}

Tfprincipal::~Tfprincipal() {
    AcabarCorrida();
}

void Tfprincipal::SpeedButton1Click() {
    CorrerConValores<ParametrosRecepcion>(
        Parametros(), [this](const ParametrosRecepcion& p, Dialogos& dialogos, Progreso& progreso) {
            // A simulation never enters the receive run; its own result is what is returned.
            if (p.simular) return Simular(p, componentes_, dialogos, progreso);
            const ResultadoRecepcion r =
                velmora::SpeedButton1Click(p, componentes_, dialogos, progreso);
            // A run that did not start (a date of the range missing) leaves the window as it
            // was.
            return r.iniciado;
        });
}

void Tfprincipal::LiberarSesiones() {
    componentes_.liberar();
}

}  // namespace velmora::recepcion
