// A goal as the cloud answers it, for the goals' tests.
export const goalRecord = (id: string, title: string, extra: Record<string, unknown> = {}) => ({
  id,
  title,
  progress: 0,
  created_at: '2026-01-01T00:00:00Z',
  source: 'manual',
  suggestions: [],
  suggestions_at: null,
  setup_recs: [],
  setup_recs_at: null,
  ...extra,
});
