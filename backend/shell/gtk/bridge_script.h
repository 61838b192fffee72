#pragma once

#include <string_view>

namespace nimbra::shell::gtk {

// The path on the application's origin to which the page posts its calls.
inline constexpr std::string_view bridge_path = "/__nimbra_bridge";

// Installed before the page's own script in every window of the application's origin: the page's
// window.__NIMBRA__ and the interception of "_blank" links. Each call is a POST of one JSON
// message; its answer is the JSON text {"ok": bool, "value": ...}, parsed as data, never run.
inline constexpr std::string_view bridge_script = R"js((() => {
  if (window.location.protocol !== 'nimbra:' || window.location.host !== 'localhost') return;
  if (window.__NIMBRA__) return;
  // Taken before the page's script runs, and the address is absolute, so that neither the page's
  // script nor a <base> element can redirect the calls.
  const send = window.fetch.bind(window);
  const encode = JSON.stringify;
  const decode = JSON.parse;
  const read = Response.prototype.text;
  const post = async (message) => {
    const response = await send('nimbra://localhost/__nimbra_bridge', {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: encode(message),
      cache: 'no-store',
      credentials: 'omit',
      redirect: 'error',
    });
    return decode(await read.call(response));
  };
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

static_assert(bridge_script.find("'nimbra://localhost/__nimbra_bridge'") !=
                      std::string_view::npos &&
                  bridge_path == "/__nimbra_bridge",
              "the script posts to the bridge's address");

}  // namespace nimbra::shell::gtk
