// Screenshots for a person to look at, in build/screenshots/, once a frame has been drawn.
export { saveScreenshotAfterPaint as screenshot } from './page.mjs';
