// The receiver: replays a transfer file onto a destination company.
#include "recepcion/corrida_desatendida.h"
#include "recepcion/principal.h"
#include "ventanas/aplicacion.h"

// Arrancar is given the program's name, its unattended run with that run's usage text, and a
// factory that builds the receiver's main window over the dialogs, moving the arguments into it.
int main(int argc, char** argv) {
    return velmora::Arrancar(
        argc, argv,
        {"recepcion", velmora::RecepcionDesatendida, velmora::UsoRecepcionDesatendida,
         [](velmora::Dialogos& dialogos, std::vector<std::string> argumentos) {
             return std::make_unique<velmora::recepcion::Tfprincipal>(dialogos,
                                                                      std::move(argumentos));
         }});
}
