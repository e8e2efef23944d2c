#include "foundation/bitacora.h"

#include <fcntl.h>
#include <unistd.h>

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QLocale>
#include <QTime>
#include <initializer_list>
#include <utility>

#include "basedatos/texto.h"
#include "foundation/ubicaciones.h"

namespace velmora {

namespace {

// One line, with the file opened and closed around it: one append-open (creating the file
// where missing), one write of the whole line, one close. A line that cannot be written is
// left out: false.
bool AgregarLinea(const std::string& nombre, std::initializer_list<const std::string*> campos) {
    std::string linea;
    bool primero = true;
    for (const std::string* campo : campos) {
        if (!primero) linea += ',';
        primero = false;
        linea += *campo;
    }
    linea += "\r\n";
    const QByteArray ruta = QFile::encodeName(RutaLocal(nombre));
    const int archivo = ::open(ruta.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (archivo < 0) return false;
    const ssize_t escrito = ::write(archivo, linea.data(), linea.size());
    const bool cerrado = ::close(archivo) == 0;
    return escrito == ssize_t(linea.size()) && cerrado;
}

Directorio DirectorioDe(Dialogos& dialogos) {
    return [&dialogos] { return diraplicacion(dialogos); };
}

}  // namespace

MarcaTiempo AhoraLocal() {
    // A send writes a line an entry, many a second: the texts of a second are made once
    // (reading the locale's formats and the local time costs more than the line's write).
    thread_local qint64 segundo = -1;
    thread_local MarcaTiempo texto;
    const qint64 ahora = QDateTime::currentSecsSinceEpoch();
    if (ahora != segundo) {
        const QDateTime local = QDateTime::fromSecsSinceEpoch(ahora);
        const QLocale formato = QLocale::system();
        texto = {AWindows1252(formato.toString(local.date(), QLocale::ShortFormat)),
                 AWindows1252(formato.toString(local.time(), QLocale::LongFormat))};
        segundo = ahora;
    }
    return texto;
}

bool archivo_auditoria(const Directorio& directorio, const std::string& idAuditoria,
                       const std::string& tipo, const std::string& codigo, const Reloj& reloj) {
    const std::string nombre = ArchivoTrazaEnvio(directorio());
    const MarcaTiempo ahora = reloj();
    return AgregarLinea(nombre, {&ahora.fecha, &ahora.hora, &idAuditoria, &tipo, &codigo});
}

bool archivo_auditoria(Dialogos& dialogos, const std::string& idAuditoria, const std::string& tipo,
                       const std::string& codigo, const Reloj& reloj) {
    return archivo_auditoria(DirectorioDe(dialogos), idAuditoria, tipo, codigo, reloj);
}

bool archivo_errores(const Directorio& directorio, const std::string& usuario,
                     const std::string& mensaje, const Reloj& reloj) {
    const std::string nombre = ArchivoErrores(directorio());
    const MarcaTiempo ahora = reloj();
    return AgregarLinea(nombre, {&ahora.fecha, &ahora.hora, &usuario, &mensaje});
}

bool archivo_errores(Dialogos& dialogos, const std::string& usuario, const std::string& mensaje,
                     const Reloj& reloj) {
    return archivo_errores(DirectorioDe(dialogos), usuario, mensaje, reloj);
}

BitacorasCorrida::BitacorasCorrida(Directorio directorio, Dialogos& dialogos, Reloj reloj)
    : directorio_(std::move(directorio)), reloj_(std::move(reloj)), avisos_(dialogos) {}

void BitacorasCorrida::auditoria(const std::string& idAuditoria, const std::string& tipo,
                                 const std::string& codigo) {
    // The directory asked for once for the line and its notice.
    const std::string directorio = directorio_();
    const Directorio este = [&directorio] { return directorio; };
    anotar(archivo_auditoria(este, idAuditoria, tipo, codigo, reloj_),
           ArchivoTrazaEnvio(directorio));
}

void BitacorasCorrida::errores(const std::string& usuario, const std::string& mensaje) {
    const std::string directorio = directorio_();
    const Directorio este = [&directorio] { return directorio; };
    anotar(archivo_errores(este, usuario, mensaje, reloj_), ArchivoErrores(directorio));
}

void BitacorasCorrida::anotar(bool escrita, const std::string& archivo) {
    if (escrita || incompleta_) return;
    incompleta_ = true;
    // Named as the file system has it, for the person who is to mend it.
    avisos_.pendientes.push_back(
        "No se pudo escribir en la bit\xE1"
        "cora " +
        AWindows1252(RutaLocal(archivo)) +
        ": el proceso contin\xFA"
        "a, pero la bit\xE1"
        "cora quedar\xE1 incompleta.");
}

void BitacorasCorrida::Avisos::decir() {
    if (pendientes.empty()) return;
    const std::vector<std::string> avisos = std::move(pendientes);
    pendientes.clear();
    for (const std::string& aviso : avisos) destino_.mensaje(aviso);
}

void BitacorasCorrida::Avisos::mensaje(const std::string& texto) {
    decir();
    destino_.mensaje(texto);
}

void BitacorasCorrida::Avisos::error(const std::string& texto) {
    decir();
    destino_.error(texto);
}

bool BitacorasCorrida::Avisos::confirmar(const std::string& texto) {
    decir();
    return destino_.confirmar(texto);
}

void BitacorasCorrida::Avisos::pitido() {
    decir();
    destino_.pitido();
}

}  // namespace velmora
