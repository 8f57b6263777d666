/* sparselearn: a nearest-centroid classifier in the manner of the library
 * interfaces that train on sparse data.
 *   [labels, X] = sparselearn('read', file)  reads "label index:value ..." lines
 *                                            (indices from 1) into a sparse X,
 *                                            one row per instance
 *   model = sparselearn('train', labels, X)  X sparse or full; model.classes and
 *                                            model.centroids (sparse, a column per class)
 *   predicted = sparselearn('predict', model, X)
 * Instances are read column by column from X' (through mexCallMATLAB), a
 * full X is made sparse the same way, and training reports its progress
 * with drawnow, as such interfaces do. */
#include <stdio.h>
#include <string.h>

#include "mex.h"

/* The result is a new array that the caller owns, and arg stays the caller's. No status is checked
   because mexCallMATLAB does not return here when the host function fails. */
static mxArray *call1(mxArray *arg, const char *name) {
  mxArray *out[1];
  mexCallMATLAB(1, out, 1, &arg, name);
  return out[0];
}

/* Works in two passes over the file: the first counts lines and colons to size the arrays, the
   second parses into them. The host's sparse then builds X from the triplets and adds up values
   that share a row and column. */
static void read_file(mxArray *plhs[], const mxArray *name_arg) {
  char name[1024], line[4096];
  FILE *f;
  mwSize rows = 0, values = 0, columns = 0, k;
  double *labels;
  mxArray *triplets[5];
  double *ri, *ci, *vi;
  if (mxGetString(name_arg, name, sizeof name) != 0) mexErrMsgTxt("The file name is too long!");
  f = fopen(name, "r");
  if (f == NULL) mexErrMsgTxt("Cannot open the data file!");
  while (fgets(line, sizeof line, f) != NULL) {
    char *p = line;
    ++rows;
    while ((p = strchr(p, ':')) != NULL) ++values, ++p;
  }
  rewind(f);
  plhs[0] = mxCreateDoubleMatrix(rows, 1, mxREAL);
  labels = mxGetPr(plhs[0]);
  triplets[0] = mxCreateDoubleMatrix(values, 1, mxREAL);
  triplets[1] = mxCreateDoubleMatrix(values, 1, mxREAL);
  triplets[2] = mxCreateDoubleMatrix(values, 1, mxREAL);
  ri = mxGetPr(triplets[0]);
  ci = mxGetPr(triplets[1]);
  vi = mxGetPr(triplets[2]);
  k = 0;
  for (mwSize r = 0; r < rows && fgets(line, sizeof line, f) != NULL; ++r) {
    char *p = line;
    int used;
    double index, value;
    /* %n stores how many characters were consumed and is not counted in sscanf's result, so one
       match means the label was read. */
    if (sscanf(p, "%lf%n", &labels[r], &used) != 1) mexErrMsgTxt("A line has no label!");
    p += used;
    /* Each pass takes one pair and moves p beyond it. If the third line is "2 1:0.5 4:3",
       labels[2] becomes 2, the triplets are (3, 1, 0.5) and (3, 4, 3), and columns is at least 4. */
    while (sscanf(p, " %lf:%lf%n", &index, &value, &used) == 2) {
      ri[k] = (double)(r + 1);
      ci[k] = index;
      vi[k] = value;
      if ((mwSize)index > columns) columns = (mwSize)index;
      ++k;
      p += used;
    }
  }
  fclose(f);
  /* Passing the size explicitly keeps a row for trailing lines that have a label but no pairs. */
  triplets[3] = mxCreateDoubleScalar((double)rows);
  triplets[4] = mxCreateDoubleScalar((double)columns);
  mexCallMATLAB(1, &plhs[1], 5, triplets, "sparse");
}

/* Instances as the columns of a sparse matrix, whatever X was given as. */
static mxArray *instance_columns(const mxArray *x) {
  mxArray *s = mxIsSparse(x) ? mxDuplicateArray(x) : call1((mxArray *)x, "sparse");
  /* Sparse storage is by column, so after the transpose jc[j] to jc[j + 1] spans exactly the
     entries of instance j. */
  return call1(s, "transpose");
}

/* predict looks the fields up by these same names, so a change here must be made there too. */
static const char *kFields[] = {"classes", "centroids"};

static void train(mxArray *plhs[], const mxArray *labels_arg, const mxArray *x) {
  mxArray *columns = instance_columns(x);
  mwSize features = mxGetM(columns), instances = mxGetN(columns), nclasses = 0, c, k, j;
  const double *labels = mxGetPr(labels_arg);
  mwIndex *ir = mxGetIr(columns), *jc = mxGetJc(columns);
  double *pr = mxGetPr(columns), *classes, *sums, *counts, *cpr;
  mwIndex *cir, *cjc;
  mxArray *model, *centroids;
  mwSize stored = 0;
  if (mxGetNumberOfElements(labels_arg) != instances) mexErrMsgTxt("One label per instance, please!");
  classes = (double *)mxCalloc(instances, sizeof(double));
  /* Classes are numbered in order of first appearance: labels 3, 1, 3 give classes {3, 1}. */
  for (j = 0; j < instances; ++j) {
    for (c = 0; c < nclasses && classes[c] != labels[j]; ++c) {
    }
    if (c == nclasses) classes[nclasses++] = labels[j];
  }
  /* Dense and column-major, one column of features per class: with 4 features, row 2 of class 1 is
     at 1 * 4 + 2 = 6. */
  sums = (double *)mxCalloc(features * nclasses, sizeof(double));
  counts = (double *)mxCalloc(nclasses, sizeof(double));
  for (j = 0; j < instances; ++j) {
    for (c = 0; classes[c] != labels[j]; ++c) {
    }
    counts[c] += 1;
    for (k = jc[j]; k < jc[j + 1]; ++k) sums[c * features + ir[k]] += pr[k];
    if (j + 1 == instances) mexEvalString("drawnow");
  }
  /* Counts what the fill loop below will store, using the same test, so the sparse array has
     exactly enough room. Sums that cancel to zero are left out. */
  for (k = 0; k < features * nclasses; ++k) stored += sums[k] != 0;
  centroids = mxCreateSparse(features, nclasses, stored, mxREAL);
  cpr = mxGetPr(centroids);
  cir = mxGetIr(centroids);
  cjc = mxGetJc(centroids);
  stored = 0;
  for (c = 0; c < nclasses; ++c) {
    cjc[c] = stored;
    for (k = 0; k < features; ++k)
      if (sums[c * features + k] != 0) {
        cir[stored] = k;
        /* Divides by all instances of the class, so a feature an instance does not store counts as
           zero: a sum of 6 over 3 instances gives 2. */
        cpr[stored++] = sums[c * features + k] / counts[c];
      }
  }
  /* The closing entry marks the end of the last column. */
  cjc[nclasses] = stored;
  model = mxCreateStructMatrix(1, 1, 2, kFields);
  mxSetField(model, 0, "classes", mxCreateDoubleMatrix(nclasses, 1, mxREAL));
  memcpy(mxGetPr(mxGetField(model, 0, "classes")), classes, nclasses * sizeof(double));
  /* The struct now owns both arrays, so neither is destroyed here. */
  mxSetField(model, 0, "centroids", centroids);
  plhs[0] = model;
  mxFree(classes);
  mxFree(sums);
  mxFree(counts);
  mxDestroyArray(columns);
}

static void predict(mxArray *plhs[], const mxArray *model, const mxArray *x) {
  const mxArray *centroids = mxGetField(model, 0, "centroids");
  const mxArray *classes = mxGetField(model, 0, "classes");
  mxArray *columns;
  mwSize instances, nclasses, features, j, c, k;
  mwIndex *ir, *jc, *cir, *cjc;
  double *pr, *cpr, *out, *dense;
  if (centroids == NULL || !mxIsSparse(centroids) || classes == NULL) mexErrMsgTxt("Not a model!");
  columns = instance_columns(x);
  instances = mxGetN(columns);
  features = mxGetM(centroids);
  nclasses = mxGetN(centroids);
  /* Fewer features are fine, since the rest of dense stays zero; more would index past its end. */
  if (mxGetM(columns) > features) mexErrMsgTxt("More features than the model knows!");
  ir = mxGetIr(columns);
  jc = mxGetJc(columns);
  pr = mxGetPr(columns);
  cir = mxGetIr(centroids);
  cjc = mxGetJc(centroids);
  cpr = mxGetPr(centroids);
  plhs[0] = mxCreateDoubleMatrix(instances, 1, mxREAL);
  out = mxGetPr(plhs[0]);
  dense = (double *)mxCalloc(features, sizeof(double));
  for (j = 0; j < instances; ++j) {
    /* Negative means no class has been tried yet, so the first one is taken whatever its distance. */
    double best = -1;
    memset(dense, 0, features * sizeof(double));
    for (k = jc[j]; k < jc[j + 1]; ++k) dense[ir[k]] = pr[k];
    for (c = 0; c < nclasses; ++c) {
      double distance = 0;
      /* Starts from the squared length of the instance, as if the centroid were all zeros; the
         next loop corrects only the rows the centroid stores. For (3, 4) against (3, 0): 25 + (0 -
         9) = 16. */
      for (k = 0; k < features; ++k) distance += dense[k] * dense[k];
      for (k = cjc[c]; k < cjc[c + 1]; ++k)
        distance += (dense[cir[k]] - cpr[k]) * (dense[cir[k]] - cpr[k]) - dense[cir[k]] * dense[cir[k]];
      /* The strict comparison lets the class seen first in training win a tie. */
      if (best < 0 || distance < best) {
        best = distance;
        out[j] = mxGetPr(classes)[c];
      }
    }
  }
  mxFree(dense);
  mxDestroyArray(columns);
}

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  char command[16];
  (void)nlhs;
  /* mxGetString also fails when the text does not fit, so commands over 15 characters stop here. */
  if (nrhs < 2 || mxGetString(prhs[0], command, sizeof command) != 0) mexErrMsgTxt("Give a command!");
  if (strcmp(command, "read") == 0) {
    read_file(plhs, prhs[1]);
  } else if (strcmp(command, "train") == 0 && nrhs == 3) {
    train(plhs, prhs[1], prhs[2]);
  } else if (strcmp(command, "predict") == 0 && nrhs == 3) {
    predict(plhs, prhs[1], prhs[2]);
  } else {
    /* Also reached when train or predict gets the wrong number of arguments. */
    mexErrMsgTxt("Unknown command!");
  }
}
