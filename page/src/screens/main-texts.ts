export const FIRST_START_ALERT =
  '⚠️ Attention! If your browser has a VPN extension installed, you need to disable it in your browser ' +
  'settings; check Nimbra VPN support for more details.\n\n' +
  '⚠️ Внимание! Если в вашем браузере установлено VPN расширение, его необходимо отключить в настройках ' +
  'браузера, подробнее уточняйте в поддержке Nimbra VPN.';

export const NOT_SUPPORTED_MESSAGE =
  "You're Distribution/Desktop Environment is not fully supported. You need to manually set system proxy " +
  'in Settings > Network, so that the program works. Set HTTP and HTTPS to 127.0.0.1 host and 61001 port, ' +
  "and socks to 127.0.0.1 host and 61000 port. Otherwise, you're IP Adress won't change!";

export const START_FAILED_MESSAGE = 'Server start failed. Please try again or see logs file.';

export const UPDATED_MESSAGE = 'Subscription was successfully updated!';

export const FETCH_ERROR = 'Error fetching servers:';

export const CALL_ERROR = 'Error:';
