/*
 * Joins the caller's message parts into a send-failure text, putting the refusal prefix and cause
 * in place of the connection line and advice for refused requests.
 */
#include "service/SendFailure.h"

namespace service {

std::string SendFailureText(const Reply& failure, const FailureMessage& message)
{
    std::string text(message.opening);
    if (failure.requestRefused) {
        text += kSolicitudNoEnviada;
        text += failure.detail;
    } else {
        text += message.connection;
        text += message.advice;
    }
    text += message.closing;
    return text;
}

} // namespace service
