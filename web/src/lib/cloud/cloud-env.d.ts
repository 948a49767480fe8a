interface ImportMetaEnv {
  /** Origin of the cloud app API where the host hands none over (a plain browser); the stand-in's address when unset. */
  readonly VITE_OLVY_CLOUD_URL?: string;
  /** The product's public web site, where a plain browser is sent to sign in; unset in development. */
  readonly VITE_OLVY_PUBLIC_SITE_URL?: string;
  /** The browser extension's store page, opened from the first-run browser step. */
  readonly VITE_OLVY_EXTENSION_STORE_URL?: string;
  /** The vendor's page for making a new account; the public web site's "/signup" when unset. */
  readonly VITE_OLVY_SIGNUP_URL?: string;
}
