// The interface's modules read build settings from import.meta.env, which only a
// Vite build fills in; under Node it is undefined.
interface ImportMetaEnv {
  readonly [key: string]: string | undefined;
}
interface ImportMeta {
  readonly env: ImportMetaEnv;
}
