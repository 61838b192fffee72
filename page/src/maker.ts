// The maker's addresses, fixed when the page is built. A build for a real maker sets the VITE_MAKER_*
// variables; without them every address lies on a reserved example domain.

const site = import.meta.env.VITE_MAKER_SITE ?? 'https://nimbra.example.net';
const accountHost = import.meta.env.VITE_MAKER_ACCOUNT_HOST ?? 'my.nimbra.example.net';

export const maker = {
  accountBase: `https://${accountHost}/account/`,
  helpPage: `${site}/help`,
  messengerBot: import.meta.env.VITE_MAKER_BOT ?? 'https://chat.nimbra.example.net/nimbra_bot',
  communityPage: import.meta.env.VITE_MAKER_COMMUNITY ?? 'https://chat.nimbra.example.net/nimbra_community',
  freeTrialPage: `${site}/trial`,
  tariffsPage: `${site}/tariffs`,
  updatePage: `${site}/download`,
  accountPlaceholder: `https://${accountHost}/account/00000000-0000-0000-0000-000000000000`,
  linkPlaceholder: 'trojan://password@server.example.com:567?security=tls&type=tcp#Example',
} as const;
