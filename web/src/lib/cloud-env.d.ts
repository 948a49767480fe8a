interface ImportMetaEnv {
  /** Origin of the cloud app API; the stand-in's address when unset. */
  readonly VITE_OLVY_CLOUD_URL?: string;
}
