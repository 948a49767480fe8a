export const shellKeys = {
  dashboards: ['dashboards'],
  modules: ['modules', 'manifest'],
  version: ['app', 'version'],
} as const;
