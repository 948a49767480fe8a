export const orgDataKeys = {
  sources: ['data-sources'],
  types: ['org-data-types'],
  records: ['org-data-records'],
} as const;
