export const signInKeys = {
  branding: (slug: string) => ['auth', 'branding', slug] as const,
  resetLink: (token: string) => ['auth', 'reset-link', token] as const,
  mfaSetup: ['auth', 'mfa-setup'] as const,
};
