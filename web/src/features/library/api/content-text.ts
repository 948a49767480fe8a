// A text file's preview, fetched from its content address.
import { useQuery } from '@tanstack/react-query';

export async function fetchPreviewText(url: string, fetcher: typeof fetch = fetch): Promise<string> {
  const answer = await fetcher(url);
  if (!answer.ok) throw new Error(`The preview answered ${answer.status}.`);
  return answer.text();
}

export const usePreviewText = (url: string) =>
  useQuery({ queryKey: ['library-preview-text', url], queryFn: () => fetchPreviewText(url), retry: false });
