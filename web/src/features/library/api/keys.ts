// The Library's query keys and page sizes.
export const libraryKeys = {
  reports: (limit: number) => ['library-shell-reports', limit] as const,
  artifacts: (limit: number) => ['library-shell-artifacts', limit] as const,
  uploads: (limit: number) => ['library-shell-uploads', limit] as const,
  artifact: (id: string) => ['library-artifact', id] as const,
  sharing: (id: string) => ['artifact-sharing', id] as const,
};

export const PAGE_SIZE = { reports: 30, artifacts: 40, uploads: 40 } as const;
