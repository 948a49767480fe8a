// The query keys of the knowledge views, in one place.
export const knowledgeKeys = {
  all: ['knowledge-views'] as const,
  tree: ['knowledge-views', 'tree'] as const,
  uploads: ['knowledge-views', 'uploads'] as const,
  worlds: ['knowledge-views', 'worlds'] as const,
  entry: (id: string) => ['knowledge-views', 'entry', id] as const,
  picker: ['knowledge-views', 'picker'] as const,
};
