/// <reference types="vite/client" />

interface ImportMetaEnv {
  readonly VITE_MAKER_ACCOUNT_HOST?: string;
  readonly VITE_MAKER_SITE?: string;
  readonly VITE_MAKER_BOT?: string;
  readonly VITE_MAKER_COMMUNITY?: string;
}

interface ImportMeta {
  readonly env: ImportMetaEnv;
}
