// The data error hooks wired over a window's components: what a person sees when a row
// is refused by Firebird or by the result set itself.
#include <gtest/gtest.h>

#include "basedatos/sesion.h"
#include "foundation/errores.h"
#include "tests/soporte/dialogos_grabados.h"
#include "tests/soporte/instalacion.h"

namespace velmora {
namespace {

// Creates MARCA in company 001 through the server, with ID and NOMBRE required and a single row
// (1, 'uno'). It then connects the destination session and wires the error hooks over the window
// before CDestino opens over the whole table.
class ManejoDeErrores : public ::testing::Test {
  protected:
    void SetUp() override {
        ubicacion_ = instalacion_.compania(prueba::Acceso::Servidor, "001");
        prueba::EjecutarSql(
            ubicacion_,
            {"CREATE TABLE MARCA (ID INTEGER NOT NULL PRIMARY KEY, NOMBRE VARCHAR(20) NOT NULL, "
             "NOTA VARCHAR(20))",
             "COMMIT", "GRANT ALL ON MARCA TO PUBLIC",
             "INSERT INTO MARCA VALUES (1, 'uno', NULL)"});
        destino_.ubicacion(ubicacion_);
        destino_.usuario(prueba::kUsuario);
        destino_.clave(prueba::kClave);
        destino_.conectar();
        // Runs after the member components are built; each component it reaches in the window gets
        // its hooks.
        ConfigurarProviders(ventana_, dialogos_);
        cdestino_.texto("SELECT * FROM MARCA");
        cdestino_.abrir();
    }

    prueba::Instalacion instalacion_;
    std::string ubicacion_;
    DialogosGrabados dialogos_;
    SesionDestino destino_{"DBEnvio"};
    Componente ventana_{nullptr, "Tfprincipal"};
    ProveedorAplicacion pdestino_{&ventana_, "PDestino"};
    // The members are constructed in declaration order, so the window exists before the provider,
    // and the provider before the dataset that names it.
    ConjuntoEditable cdestino_{&ventana_, "CDestino", pdestino_, destino_};
};

// A second row with ID 1 breaks the primary key only when it is applied, and aplicar reports 1.
// The person then sees the server's text, a beep, and an error dialog with that text minus its
// last character.
TEST_F(ManejoDeErrores, UnaAplicacionFallidaMuestraElTextoElPitidoYElTextoSinSuUltimoCaracter) {
    cdestino_.insertar();
    cdestino_.asignar(0, Valor(1));
    cdestino_.asignar(1, Valor("repetido"));
    cdestino_.publicar();
    ASSERT_EQ(cdestino_.aplicar(), 1);

    // The three calls are expected exactly, in this order: message, beep, error.
    ASSERT_EQ(dialogos_.llamadas().size(), 3u);
    const std::string texto = dialogos_.llamadas()[0].texto;
    EXPECT_NE(texto.find("violation of PRIMARY or UNIQUE KEY"), std::string::npos) << texto;
    EXPECT_EQ(
        dialogos_.llamadas(),
        (std::vector<Llamada>{Mensaje(texto), Pitido(), Error(texto.substr(0, texto.size() - 1))}));
}

// Posting a row with neither ID nor NOMBRE raises AbortoSilencioso. The message names only the
// first missing field, while the error lists every missing one.
TEST_F(ManejoDeErrores, UnaFilaSinSusCamposObligatoriosTerminaEnSilencio) {
    cdestino_.insertar();
    cdestino_.asignar("NOTA", Valor("sin id ni nombre"));
    EXPECT_THROW(cdestino_.publicar(), AbortoSilencioso);
    // Both required fields are empty, each name followed by ", ".
    EXPECT_EQ(dialogos_.llamadas(),
              (std::vector<Llamada>{Mensaje("Field 'ID' must have a value"), Pitido(),
                                    Error("Los campos ID, NOMBRE,  son obligatorios.")}));
}

// A filter that matches no row leaves the set empty, so editing fails. The person gets that
// message, a beep and an error dialog with an empty text.
TEST_F(ManejoDeErrores, OtroErrorDeFilaMuestraUnDialogoDeErrorVacio) {
    cdestino_.texto("SELECT * FROM MARCA WHERE ID = 99");
    cdestino_.abrir();
    EXPECT_THROW(cdestino_.editar(), AbortoSilencioso);
    EXPECT_EQ(dialogos_.llamadas(),
              (std::vector<Llamada>{Mensaje("Cannot perform this operation on an empty dataset"),
                                    Pitido(), Error("")}));
}

// PDestino sits inside the group Datos, not directly in the window, so it gets its hook only if
// ConfigurarProviders descends into components that have children.
TEST(ConfigurarProviders, RecorreLosComponentesYDesciendeEnLosQueTienenComponentes) {
    DialogosGrabados dialogos;
    Componente ventana(nullptr, "Tfprincipal");
    Componente grupo(&ventana, "Datos");
    ProveedorAplicacion pdestino(&grupo, "PDestino");
    Campo marca;
    marca.nombre = "F_1";
    ConjuntoEditable ctipodoc(&ventana, "Ctipodoc", {marca});
    ConfigurarProviders(ventana, dialogos);
    EXPECT_TRUE(pdestino.alFallarActualizacion);
    EXPECT_TRUE(ctipodoc.alFallarPublicar);
    EXPECT_TRUE(ctipodoc.alFallarEditar);
    EXPECT_TRUE(ctipodoc.alFallarBorrar);
}

}  // namespace
}  // namespace velmora
