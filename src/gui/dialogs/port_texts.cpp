// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/port_texts.h"

#include "common/message_box.h"
#include "i18n/language.h"

namespace tavrik::gui {
namespace {

QString FromStd(const std::string& text) {
    return QString::fromStdString(text);
}

}  // namespace

// The words live in the core, so that the command line says the same.
QString PortProblemText(const PortCheck& check) {
    return FromStd(PortProblemNote(check));
}

QString PortAdviceText(const PortCheck& check) {
    return FromStd(PortAdvice(check));
}

QString PortFailureText(const PortDiagnosis& d) {
    // The port itself worked here, so the text speaks of a radio that did not answer.
    if (d.opened) {
        QString text = Text("IDS_ERROR_PORTCONN") + QStringLiteral("\n\n") +
                       Text("IDS_ERROR_NOANSWER", "No radio answered on COM%1 (%2).")
                           .arg(d.portNumber)
                           .arg(FromStd(d.device));
        // A holder adds its advice just when GrabsNewPorts accepts it; otherwise the text ends
        // with the device.
        if (GrabsNewPorts(d.holder)) {
            text += QLatin1Char('\n') + FromStd(HolderAdvice(d.holder));
        }
        return text;
    }
    // arg() fills the lowest-numbered marker left, so the port number must come before the device.
    // A translation can still place %1 and %2 in either order.
    return Text("IDS_ERROR_PORTOPEN", "The port COM%1 (%2) cannot be opened.")
               .arg(d.portNumber)
               .arg(FromStd(d.device)) +
           QStringLiteral("\n\n") + FromStd(FailureAdvice(d));
}

}  // namespace tavrik::gui
