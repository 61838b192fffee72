#pragma once

#include <string_view>

namespace nimbra::shell::gtk {

// The name of the script message handler that carries the page's calls.
inline constexpr std::string_view bridge_handler_name = "nimbra";

// Installed before the page's own script in every window of the application's origin: the page's
// window.__NIMBRA__ and the interception of "_blank" links. Every answer arrives as a JSON value
// {"ok": bool, "value": ...} that the native side built from JSON text; it is never run.
inline constexpr std::string_view bridge_script = R"js((() => {
  if (window.location.protocol !== 'nimbra:' || window.location.host !== 'localhost') return;
  const handlers = window.webkit && window.webkit.messageHandlers;
  const handler = handlers && handlers.nimbra;
  if (!handler || window.__NIMBRA__) return;
  const post = handler.postMessage.bind(handler);
  const call = (message) => post(message).then((answer) =>
    answer && answer.ok === true ? answer.value : Promise.reject(answer ? answer.value : null));
  const bridge = Object.freeze({
    invoke: (name, args) => call({ kind: 'invoke', name: String(name), args: args === undefined ? {} : args }),
    appDataDir: () => call({ kind: 'app_data_dir' }),
  });
  Object.defineProperty(window, '__NIMBRA__', { value: bridge, writable: false, configurable: false });
  const opened_outside = /^(https?:\/\/|mailto:|tel:)/;
  document.addEventListener('click', (event) => {
    const link = event.target instanceof Element ? event.target.closest('a') : null;
    if (!link || link.target !== '_blank' || !opened_outside.test(link.href)) return;
    event.preventDefault();
    post({ kind: 'open_link', url: link.href }).catch(() => {});
  }, true);
})();)js";

}  // namespace nimbra::shell::gtk
