// The first tasks the cloud suggests, read only while the dialog is open, and
// starting one, which answers the prompt to send.
import { useMutation, useQuery } from '@tanstack/react-query';
import { directApi } from '../../../lib/cloud/api';

export interface FirstTaskSuggestion {
  readonly id: string;
  readonly title: string;
  readonly kind?: string;
  readonly requires?: string | null;
  readonly prompt: string;
}

export const firstTasksKey = ['onboarding', 'first-task-suggestions'] as const;
const FRESH_MS = 60 * 60_000;

export const useFirstTaskSuggestions = () =>
  useQuery({
    queryKey: firstTasksKey,
    queryFn: async () => {
      const answer = (await directApi.onboardingChecklist.firstTaskSuggestions()) as { suggestions?: unknown };
      return Array.isArray(answer?.suggestions) ? (answer.suggestions as FirstTaskSuggestion[]) : [];
    },
    staleTime: FRESH_MS,
    retry: 1,
  });

/** The prompt to send: the cloud's answer, else the suggestion's own (offline too). */
export const useStartFirstTask = () =>
  useMutation({
    mutationFn: async (suggestion: FirstTaskSuggestion): Promise<string> => {
      try {
        const answer = (await directApi.onboardingChecklist.startFirstTask(suggestion.id)) as { prompt?: unknown };
        return typeof answer?.prompt === 'string' && answer.prompt !== '' ? answer.prompt : suggestion.prompt;
      } catch {
        return suggestion.prompt;
      }
    },
  });

/** Where the task would run, as the row says it. */
export function placeText(suggestion: Pick<FirstTaskSuggestion, 'kind' | 'requires'>): string {
  switch (suggestion.kind) {
    case 'integration':
      return typeof suggestion.requires === 'string' && suggestion.requires !== ''
        ? `in ${suggestion.requires}`
        : 'in a connected tool';
    case 'browser':
      return 'in your browser';
    case 'local':
      return 'on this machine';
    default:
      return 'with Olvy';
  }
}
