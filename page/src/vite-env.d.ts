/// <reference types="vite/client" />

// The program's version, from the CMake project (vite.config.ts).
declare const __NIMBRA_VERSION__: string;

interface ImportMetaEnv {
  readonly VITE_MAKER_ACCOUNT_HOST?: string;
  readonly VITE_MAKER_SITE?: string;
  readonly VITE_MAKER_BOT?: string;
  readonly VITE_MAKER_COMMUNITY?: string;
}

interface ImportMeta {
  readonly env: ImportMetaEnv;
}
